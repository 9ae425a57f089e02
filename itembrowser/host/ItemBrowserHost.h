#pragma once
// Everything the item browser shows modally goes through one host: its
// message boxes and the file-open dialog. The library's own host shows them
// with Qt; a run under test names a script in KORVO_ITEMBROWSER_SCRIPT (and
// a record file in KORVO_ITEMBROWSER_RECORD) so that the loaded library
// answers from it, and tests of the library's code install a host of their
// own. Nothing waits on a window in a test.

#include <QString>

namespace browserbox {
// Styles and answers keep the values of the platform's message box.
inline constexpr unsigned kOk = 0x0;
inline constexpr unsigned kIconError = 0x10;
inline constexpr int kIdOk = 1;
} // namespace browserbox

class ItemBrowserHost
{
public:
    virtual ~ItemBrowserHost() = default;

    // A message box: the answer (browserbox::kId...).
    virtual int ShowMessage(const QString& text, const QString& caption, unsigned style) = 0;
    // A file to open, from a filter in the platform's form
    // ("name (*.x)|*.x||") and the extension added to a name without one;
    // empty when cancelled.
    virtual QString OpenFileName(const QString& filter, const QString& defaultExtension) = 0;
};

// The host in use: the one installed, else the scripted host when
// KORVO_ITEMBROWSER_SCRIPT names a script, else the Qt host.
ItemBrowserHost& CurrentItemBrowserHost();
// Installs a host (null: back to the default); the caller keeps it alive.
void SetItemBrowserHost(ItemBrowserHost* host);
