#pragma once
// A host that answers from a script, for runs of the real programs under
// test. One line answers one request, in order:
//
//   box ok|yes|no|cancel            a message box
//   save <path>   /  save           the save dialog: a file, or cancel
//   open <path>   /  open           the open dialog: a file, or cancel
//   menu <command id>  /  menu      the popup menu: an entry, or none
//   dialog <id> <step>; <step> ...  runs the dialog whose control id is <id>
//
// Steps of a dialog: "set <control> <text>" (an edit field), "select <text>"
// (the item of the configuration list), "click <control>" (a button),
// "key <control> Insert|Delete|Return|Escape", "label <text>" (renames the
// list's current item in place). A request whose kind is not the next line's,
// and every request once the script is used up, gets the first button of a
// box, a cancelled file dialog, no menu entry, a dialog left (rejected).
// Each request is recorded, one line each, in the record file when one is named.

#include "ConfigManagerHost.h"
#include "ScriptAnswers.h"

#include <QStringList>

#include <memory>

class ScriptedConfigManagerHost final : public ConfigManagerHost
{
public:
    static constexpr char kScriptVariable[] = "KORVO_CONFIGMANAGER_SCRIPT";
    static constexpr char kRecordVariable[] = "KORVO_CONFIGMANAGER_RECORD";

    ScriptedConfigManagerHost(QStringList lines, QString recordFile = QString());
    // The script's lines (a missing file is an empty script).
    static std::unique_ptr<ScriptedConfigManagerHost> FromFile(const QString& scriptFile,
                                                               const QString& recordFile);

    int ShowMessage(QWidget* owner, const QString& text, const QString& caption, unsigned style) override;
    int RunDialog(QDialog& dialog) override;
    QString SaveFileName(QWidget* owner, const QString& initialName) override;
    QString OpenFileName(QWidget* owner, const QString& filter) override;
    QAction* PopupMenu(QMenu& menu, const QPoint& globalPosition) override;

    const QStringList& Recorded() const { return m_answers.Recorded(); }

private:
    void RunStep(QDialog& dialog, const QString& step);

    ScriptAnswers m_answers;
};
