#pragma once
// Everything the configuration manager shows modally goes through one host:
// message boxes, its dialogs, the file dialogs and the list's popup menu.
// The program's host shows them with Qt; tests install their own host and
// answer instead, so that nothing waits on a modal window. Styles and answers
// keep the values of the platform's message box.

#include <QString>

class QAction;
class QDialog;
class QMenu;
class QPoint;
class QWidget;

namespace cfgbox {
inline constexpr unsigned kOk = 0x0;
inline constexpr unsigned kYesNo = 0x4;
inline constexpr unsigned kIconQuestion = 0x20;
inline constexpr unsigned kIconInformation = 0x40;
inline constexpr unsigned kButtonsMask = 0xF;
inline constexpr unsigned kIconMask = 0xF0;

inline constexpr int kIdOk = 1;
inline constexpr int kIdCancel = 2;
inline constexpr int kIdYes = 6;
inline constexpr int kIdNo = 7;

// The first button of a style.
int DefaultAnswer(unsigned style);
} // namespace cfgbox

class ConfigManagerHost
{
public:
    virtual ~ConfigManagerHost() = default;

    // A message box: the answer (cfgbox::kId...).
    virtual int ShowMessage(QWidget* owner, const QString& text, const QString& caption, unsigned style) = 0;
    // Runs a dialog modally: QDialog::Accepted or QDialog::Rejected. A
    // dialog left open by the host is rejected.
    virtual int RunDialog(QDialog& dialog) = 0;
    // A file to save to, asking before an existing one is overwritten; empty
    // when cancelled. initialName: the file name offered.
    virtual QString SaveFileName(QWidget* owner, const QString& initialName) = 0;
    // A file to open, from a filter in the platform's form
    // ("name (*.x)|*.x||"); empty when cancelled.
    virtual QString OpenFileName(QWidget* owner, const QString& filter) = 0;
    // Shows a popup menu at a global position: the action chosen, or null.
    virtual QAction* PopupMenu(QMenu& menu, const QPoint& globalPosition) = 0;
};

// The host in use: the one installed, else the scripted host when
// KORVO_CONFIGMANAGER_SCRIPT names a script, else the Qt host.
ConfigManagerHost& CurrentConfigManagerHost();
// Installs a host (null: back to the default); the caller keeps it alive.
void SetConfigManagerHost(ConfigManagerHost* host);

// An application message box: the library's title ("Console") as caption.
int AppMessageBox(const QString& text, unsigned style = cfgbox::kOk);
// A message box of a dialog: caption "Information", information icon.
int DialogMessageBox(QWidget* owner, const QString& text, unsigned style = cfgbox::kIconInformation);
