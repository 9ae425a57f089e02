#pragma once
// The message box of the application object, as the console's readers and
// its protocol binding show their messages. Tests answer it by script.

#include "ConfigSettingsHost.h"

#include <QString>

class ConsoleMessageHost
{
public:
    virtual void showMessage(const QString& text, ConsoleMessageIcon icon) = 0;

protected:
    ~ConsoleMessageHost() = default;
};
