#pragma once
// The library's messages to its host: the texts of the library's string
// table, the message sink the console hands over, fatal messages of the
// exports, and the developer trace.

#include "BaseLanguage.h"
#include "CAppFormat.h"

#include <QString>

class COutputInfoInterface;

// String ids of the library used across its parts.
inline constexpr unsigned kItemNotInsertedText = 11163;
inline constexpr unsigned kInternalErrorText = 11192;
inline constexpr unsigned kNoTestFoundText = 11576;
inline constexpr unsigned kDeviceNameNodeText = 11597;
inline constexpr unsigned kBadPointerText = 11626;
inline constexpr unsigned kDefaultDeviceNameText = 11031;
inline constexpr unsigned kFileCorruptText = 11147;
inline constexpr unsigned kEdsNotFoundText = 11160;
inline constexpr unsigned kDisableAllText = 11197;
inline constexpr unsigned kDeleteAllText = 11198;
inline constexpr unsigned kEnableAllText = 11199;
inline constexpr unsigned kChooseDeviceText = 11207;
inline constexpr unsigned kChooseDeviceHelpText = 11208;
inline constexpr unsigned kDeviceLimitText = 11482;
inline constexpr unsigned kCannotSaveText = 11551;
inline constexpr unsigned kSaveLimitText = 11602;
inline constexpr unsigned kOperationErrorText = 11633;
inline constexpr unsigned kBaseClassCallText = 11635;
inline constexpr unsigned kKeyNotFoundText = 11639;
inline constexpr unsigned kLoadingErrorText = 11641;
inline constexpr unsigned kFatalErrorNodeText = 11645;
inline constexpr unsigned kIndexErrorText = 11648;
inline constexpr unsigned kLinkedNumberText = 20122;
inline constexpr unsigned kNoNumberText = 20124;

// The text of an id: the library's own table first (its ids overlap the
// framework's), then the tables the framework knows; empty when none has it.
QString ProtocolString(unsigned id);

// The host's sink (not owned); null until the console gives one.
void SetOutputInfo(COutputInfoInterface* sink);
COutputInfoInterface* GetOutputInfo();

// Sends the text to the sink at the level (0 error, 1 warning, 2
// information, 3 debug). Without a sink the text goes to the developer log,
// so that nothing said before the console is ready is lost.
void SendHostMessage(const QString& text, int level);

// "Impossible to save <file>." and the reason, to the sink at level 0: a
// settings file of the library that could not be written.
void ReportFileNotSaved(const QString& file, const QString& reason);

// Refuses with the text: to the sink at level 0 (error), then in a message
// box with an OK button. Always 0, the refusing caller's answer.
int RefuseWithMessage(const QString& text);

// The text that the library builds before it sends it.
QString& SharedMessageText();

// The catch-all of the exports: the text of the id (of 11192 for 0) at
// level 0, once for every failure.
void ReportFatalError(unsigned id);
// The same message with the reason of the failure after it (the exception's
// own text, which names the file that could not be read), when there is one.
void ReportFatalError(unsigned id, const QString& reason);
// Inside a catch block: the message of the exception being handled (a
// framework exception's text, a standard exception's what()); empty for any
// other.
QString CurrentExceptionText();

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

// Message box styles and answers, as the platform numbers them.
inline constexpr unsigned kBoxOk = 0x0;
inline constexpr unsigned kBoxOkCancel = 0x1;
inline constexpr unsigned kBoxYesNo = 0x4;
inline constexpr unsigned kBoxExclamation = 0x30;
inline constexpr unsigned kBoxInformation = 0x40;
inline constexpr int kAnswerOk = 1;
inline constexpr int kAnswerYes = 6;

// A "Bad pointer" fault raised from the named source.
[[noreturn]] void RaiseBadPointer(const char* source, unsigned line);
// "%s error" formatted with the operation's name.
[[noreturn]] void RaiseOperationError(const char* source, unsigned line, const QString& operation);
