#pragma once
// What the item side's windows need of the console: the boxes (through the
// item host, which tests answer), the runner of their modal dialogs and
// sheets (which tests answer too), and the help document.

#include "DialogRunner.h"
#include "ItemHost.h"

#include <QString>

#include <functional>

struct ItemUi
{
    ItemHost* host = nullptr;
    DialogRunner* runner = nullptr;
    std::function<void()> openHelp;

    // A box; without a host nobody answers, which counts as its first button.
    int Show(const QString& text, unsigned style) const
    {
        return host ? host->ShowItemMessage(text, style) : 1;
    }
    void Help() const
    {
        if (openHelp)
            openHelp();
    }
};
