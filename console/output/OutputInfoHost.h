#pragma once
// What the output sink and the trace log need of the application object: the
// configuration folder, the machine-wide trace switch, the message box and
// the clock. The application implements it; tests fake it.

#include <QDateTime>
#include <QString>

class COutputInfoHost
{
public:
    // Folder of the current configuration, in the programs' path form.
    virtual QString GetConfigDir() const = 0;
    // The registry's "Log" switch: the trace log writes only while it is on.
    virtual bool IsTraceEnabled() const = 0;
    // Shows a box (or answers it by script) and returns the button pressed.
    virtual int ShowMessageBox(const QString& text, unsigned style) = 0;
    virtual QDateTime CurrentDateTime() const { return QDateTime::currentDateTime(); }

protected:
    ~COutputInfoHost() = default;
};
