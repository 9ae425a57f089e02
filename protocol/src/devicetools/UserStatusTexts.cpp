/*
 * Turns the status numbers of a request into text for the user. A table leads from driver codes to
 * string numbers, and the strings found go either into a status line or into a failure message.
 * The failure check looks at the CIP status only when the driver status is 0.
 */
#include "UserStatusTexts.h"

#include "BaseDiagServices.h"
#include "BaseHostMessages.h"

#include "CAppTools.h"
#include "COutputInfoInterface.h"

namespace {

constexpr unsigned kFunctionStatusFormat = 11574;
constexpr unsigned kRequestFailedFormat = 11367;

struct StatusText
{
    quint32 status;
    unsigned text;
};

// The codes of the driver and of the diagnostics client that have a text;
// -2 is the driver's "buffer too small".
constexpr StatusText kStatusTexts[] = {
    {0, 11805},    {1, 11806},    {4, 11807},    {32, 11808},   {33, 11809},          {58, 11810},
    {65, 11811},   {66, 11812},   {70, 11813},   {1025, 11814}, {1026, 11815},        {1027, 11816},
    {1028, 11817}, {1029, 11818}, {1030, 11819}, {1031, 11820}, {quint32(-2), 11821},
};

QString& functionStatusLine()
{
    // Static, so that the pointer handed out by FormatFunctionStatus stays good after that call
    // returns.
    static QString line;
    return line;
}

QString failureText(quint32 number, const QString& reason)
{
    return KelFormat(ProtocolString(kRequestFailedFormat), qint32(number), reason);
}

} // namespace

void GetDriverStatusText(quint32 status, QString& text)
{
    for (const StatusText& entry : kStatusTexts)
        if (entry.status == status) {
            text = ProtocolString(entry.text);
            return;
        }
}

const char16_t* FormatFunctionStatus(quint32 status, quint32 cipStatus)
{
    // A CIP status of 0x0105 is looked up and shown as 5.
    const quint32 general = cipStatus & 0xFFu;
    QString functionText;
    GetDriverStatusText(status, functionText);
    QString cipText;
    GetCipStatusText(general, cipText);
    QString& line = functionStatusLine();
    line = KelFormat(ProtocolString(kFunctionStatusFormat), functionText, qint32(status), cipText,
                     qint32(general));
    return reinterpret_cast<const char16_t*>(line.utf16());
}

int CheckRequestStatus(quint32 status, quint32 cipStatus)
{
    QString text;
    if (status != 0) {
        QString reason;
        // A code that is not in the table leaves the reason empty, and the message then still
        // carries the number.
        GetDriverStatusText(status, reason);
        text = failureText(status, reason);
    } else if (cipStatus == 0) {
        return 1;
    } else {
        QString reason;
        // Here the CIP status is looked up and shown whole, not cut to its low byte as in the
        // status line.
        GetCipStatusText(cipStatus, reason);
        text = failureText(cipStatus, reason);
    }
    SendHostMessage(text, COutputInfoInterface::Error);
    CAppTools::MessageBoxW(text, kBoxOk);
    return 0;
}
