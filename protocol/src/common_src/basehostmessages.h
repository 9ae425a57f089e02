#pragma once
// The library's messages to its host: the texts of the library's string
// table, the message sink the console hands over, fatal messages of the
// exports, and the developer trace.

#include "CAppFormat.h"

#include <QString>

class COutputInfoInterface;

// String ids of the library used across its parts.
inline constexpr unsigned kItemNotInsertedText = 11163;
inline constexpr unsigned kInternalErrorText = 11192;
inline constexpr unsigned kNoTestFoundText = 11576;
inline constexpr unsigned kDeviceNameNodeText = 11597;
inline constexpr unsigned kBadPointerText = 11626;

// The text of an id: the library's own table first (its ids overlap the
// framework's), then the tables the framework knows; empty when none has it.
QString ProtocolString(unsigned id);
// The library's own table, as the framework chains it.
const char* korvoProtocolStringTable(unsigned id);

// The host's sink (not owned); null until the console gives one.
void SetOutputInfo(COutputInfoInterface* sink);
COutputInfoInterface* GetOutputInfo();

// Sends the text to the sink at the level (0 error, 1 warning, 2
// information, 3 debug). Without a sink the text goes to the developer log,
// so that nothing said before the console is ready is lost.
void SendHostMessage(const QString& text, int level);

// The text that the library builds before it sends it.
QString& SharedMessageText();

// The catch-all of the exports: the text of the id (of 11192 for 0) at
// level 0, once for every failure.
void ReportFatalError(unsigned id);

// Sends to the sink when both the developer and the expert flag are set;
// always records in the developer log.
void TraceText(const QString& text);
// Always sends to the sink at level 1 and records in the developer log.
void WarnText(const QString& text);

template <typename... Arguments> void TraceMessage(const QString& format, const Arguments&... arguments)
{
    TraceText(KelFormat(format, arguments...));
}

template <typename... Arguments> void WarnMessage(const QString& format, const Arguments&... arguments)
{
    WarnText(KelFormat(format, arguments...));
}
