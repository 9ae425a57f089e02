#pragma once
// A message host that records every box the console would show.

#include "ConsoleMessageHost.h"

#include <QStringList>

struct ScriptedMessageHost : ConsoleMessageHost
{
    void showMessage(const QString& text, ConsoleMessageIcon icon) override
    {
        messages.append(text);
        icons.append(icon);
    }

    QStringList messages;
    QList<ConsoleMessageIcon> icons;
};
