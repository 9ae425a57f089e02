#pragma once
// What the EDS analyser needs of the protocol library's entry layer: the
// device library's root group and folder, the host's message sink and
// message boxes, and the library's string table. The entry layer installs its
// implementation once; tests install a scripted one.

#include <QString>

class CAppParamGroup;

class EdsAnalysisHost
{
public:
    // The root group of the device library (loaded from its description
    // file), or null before the library is loaded.
    virtual CAppParamGroup* GetLibraryRootGroup() = 0;
    // The device library's folder, where its templates are.
    virtual QString GetLibraryFolder() = 0;
    // One line on the host's output; level 0 error, 1 warning, 2 information.
    virtual void AddMessage(const QString& text, int level) = 0;
    // A message box with an OK button; never waits in a test.
    virtual void ShowMessageBox(const QString& text) = 0;
    // The text of a string id of the protocol library, empty when unknown.
    virtual QString LoadString(unsigned id) = 0;

    // The host in use, or null; the host stays its owner's.
    static void SetPtr(EdsAnalysisHost* host);
    static EdsAnalysisHost* GetPtr();

protected:
    ~EdsAnalysisHost() = default;
};

namespace eds {

// The text of a string id through the host, or from the analyser's own
// table when no host is installed.
QString Text(unsigned id);
// Sends a line to the host's output; lost without a host.
void Message(const QString& text, int level);
// Shows a message box through the host; nothing without a host.
void MessageBox(const QString& text);

} // namespace eds
