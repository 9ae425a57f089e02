#pragma once
// A host that answers from a script, for runs of the loaded library under
// test. One line answers one request, in order:
//
//   box ok              a message box
//   open <path> / open  the open dialog: a file, or cancel
//
// A request whose kind is not the next line's, and every request once the
// script is used up, gets the box's OK and a cancelled dialog. Each request
// is recorded ("box <caption>: <text>", "open <filter>").

#include "ItemBrowserHost.h"
#include "ScriptAnswers.h"

#include <memory>

class ScriptedItemBrowserHost final : public ItemBrowserHost
{
public:
    static constexpr char kScriptVariable[] = "KORVO_ITEMBROWSER_SCRIPT";
    static constexpr char kRecordVariable[] = "KORVO_ITEMBROWSER_RECORD";

    explicit ScriptedItemBrowserHost(QStringList lines, QString recordFile = QString())
        : m_answers(std::move(lines), std::move(recordFile))
    {
    }
    // The script's lines (a missing file is an empty script).
    static std::unique_ptr<ScriptedItemBrowserHost> FromFile(const QString& scriptFile,
                                                             const QString& recordFile);

    int ShowMessage(const QString& text, const QString& caption, unsigned style) override;
    QString OpenFileName(const QString& filter, const QString& defaultExtension) override;

    const QStringList& Recorded() const { return m_answers.Recorded(); }

private:
    ScriptAnswers m_answers;
};
