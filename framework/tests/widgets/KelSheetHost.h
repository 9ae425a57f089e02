#pragma once
// A graphical host for the tests that shows each sheet in its real window
// without a modal loop, runs a script on it and cancels what is still open.
// Installed for its scope.

#include "CAppHostInterface.h"
#include "CAppSheet.h"
#include "CAppSheetDialog.h"
#include "CAppWidgetsHost.h"

#include <functional>

namespace kel::test {

struct ScriptedSheetHost : CAppWidgetsHost
{
    ScriptedSheetHost() { CAppHostInterface::SetPtr(this); }
    ~ScriptedSheetHost() override { CAppHostInterface::SetPtr(nullptr); }
    ScriptedSheetHost(const ScriptedSheetHost&) = delete;
    ScriptedSheetHost& operator=(const ScriptedSheetHost&) = delete;

    int RunSheet(CAppSheet& sheet) override
    {
        CAppSheetDialog window(sheet);
        window.Open();
        if (script)
            script(window, sheet);
        if (!window.IsFinished())
            window.Finish(CAppSheet::END_CANCEL);
        return window.Result();
    }
    std::function<void(CAppSheetDialog&, CAppSheet&)> script;
};

} // namespace kel::test
