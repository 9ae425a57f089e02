#pragma once
// The scene of the device library's tests: the link scene of the entry
// layer with the shipped library description and the library folder of a
// fresh installation (templates and generic files), the device library's
// rules registered, and questions answered by script.

#include "QtTextPrinters.h"
#include "EdsInsertDialogs.h"
#include "LinkTestSupport.h"

#include "QrnXml.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <string>

class CAppParamGroup;

namespace korvo::test {

// Answers the insertion questions from lists (Yes, and the box state after
// the question), recording each text.
struct ScriptedQuestions : CEdsInsertQuestions
{
    ScriptedQuestions() { SetEdsInsertQuestions(this); }
    ~ScriptedQuestions() override { SetEdsInsertQuestions(nullptr); }
    ScriptedQuestions(const ScriptedQuestions&) = delete;
    ScriptedQuestions& operator=(const ScriptedQuestions&) = delete;

    bool AskAddReplace(const QString& text, int& dontAsk) override
    {
        asked.append(text);
        if (!askBoxes.isEmpty())
            dontAsk = askBoxes.takeFirst();
        return askAnswers.isEmpty() ? false : askAnswers.takeFirst();
    }
    void ShowNotInserted(const QString& text, int& dontShow) override
    {
        notices.append(text);
        if (!noticeBoxes.isEmpty())
            dontShow = noticeBoxes.takeFirst();
    }

    QStringList asked;
    QStringList notices;
    QList<bool> askAnswers;
    QList<int> askBoxes;
    QList<int> noticeBoxes;
};

class DeviceLibraryScene
{
public:
    // The library below the stored-data folder given (the sandbox's own
    // without one).
    explicit DeviceLibraryScene(const QString& storedData = QString());
    ~DeviceLibraryScene();
    DeviceLibraryScene(const DeviceLibraryScene&) = delete;
    DeviceLibraryScene& operator=(const DeviceLibraryScene&) = delete;

    // Opens the library link (which loads the library once).
    bool openLibrary();
    // The device-library folder, ending with '/'.
    QString libraryFolder() const;
    QString libraryFile(const QString& name) const { return libraryFolder() + name; }
    void writeLibraryFile(const QString& name, const std::string& bytes) const;
    std::string readLibraryFile(const QString& name) const;
    // The profiles of the library content, in order.
    QList<CAppParamGroup*> profiles() const;
    CAppParamGroup* libraryRoot() const;
    QStringList errors() const;

    LinkScene link;
    ScriptedQuestions questions;
};

// An analysed-looking EDS text with the identity given.
std::string EdsText(unsigned vendor, unsigned type, unsigned code, unsigned major, unsigned minor,
                    const std::string& revision, const std::string& name = "Pump");

} // namespace korvo::test
