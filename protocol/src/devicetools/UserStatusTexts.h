#pragma once
// The texts of the two numbers every online request ends with: the function
// status of the driver or the diagnostics client, and the CIP general status
// of the device's reply; the one-line status of the online pages, and the
// common check that tells the user a request failed.

#include <QString>
#include <QtGlobal>

// The text of a function status of the driver or the diagnostics client; a
// code without a text leaves the text as it was.
void GetDriverStatusText(quint32 status, QString& text);

// " Function Status: %s (%d).  CIP Status: %s (%d)." of both numbers, the
// CIP status cut to its low byte. The characters are those of one text of
// the library, rebuilt by every call: valid until the next one.
const char16_t* FormatFunctionStatus(quint32 status, quint32 cipStatus);

// 1 when both are 0. Otherwise "The request has failed.\n\nstatus(0x%d) %s."
// goes to the host output at error level and into a message box, naming the
// function status when it is not 0, else the CIP status; 0.
int CheckRequestStatus(quint32 status, quint32 cipStatus);
