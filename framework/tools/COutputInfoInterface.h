#pragma once
// The host's message sink: every user message of the framework and of the
// libraries built on it reaches the host (the console, or a test) through it.

#include "KORVO_Kel_export.h"

#include <QString>

class KORVO_KEL_EXPORT COutputInfoInterface
{
public:
    // Levels of AddMessage.
    enum Level { Error = 0, Warning = 1, Information = 2, Debug = 3 };

    virtual void AddMessage(QString text, int level) = 0;
    virtual void AddDebugMessage(QString text) = 0;

    // Message boxes go to the same host, which shows them (or, in a test,
    // answers from its script) and returns the button pressed. A host that
    // shows no boxes answers 0, as a box that could not be shown; nothing
    // here ever waits for a user.
    virtual int ShowMessageBox(const QString& text, unsigned style)
    {
        (void)text;
        (void)style;
        return 0;
    }

protected:
    // The host owns its sink; it is never deleted through this interface.
    ~COutputInfoInterface() = default;
};
