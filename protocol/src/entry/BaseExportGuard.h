#pragma once
// What every export of the library shares: a body runs inside a catch-all,
// so that no fault crosses into the console; a failure gives one fatal
// message by its id (11192 for 0) and the export's failure answer. Texts go
// into the console's buffers cut to their capacity and terminated.

#include "BaseHostMessages.h"

#include <QString>

#include <algorithm>
#include <utility>

#define KORVO_PROTOCOL_EXPORT extern "C" __attribute__((visibility("default")))

// Runs the body; a fault is reported with the id.
template <typename Body> void GuardedExport(unsigned fatalId, Body&& body)
{
    try {
        std::forward<Body>(body)();
    } catch (...) {
        ReportFatalError(fatalId);
    }
}

// The body's answer, or the failure answer after a reported fault.
template <typename Result, typename Body> Result GuardedResult(unsigned fatalId, Result failure, Body&& body)
{
    try {
        return std::forward<Body>(body)();
    } catch (...) {
        ReportFatalError(fatalId);
        return failure;
    }
}

// Copies at most capacity - 1 characters and the terminating zero; nothing
// for a null buffer or no room.
inline void CopyToBuffer(const QString& text, char16_t* buffer, int capacity)
{
    if (!buffer || capacity <= 0)
        return;
    const qsizetype length = std::min<qsizetype>(text.size(), capacity - 1);
    for (qsizetype i = 0; i < length; ++i)
        buffer[i] = text.at(i).unicode();
    buffer[length] = u'\0';
}

// The fatal ids of the exports.
inline constexpr unsigned kOpenFailedText = 11148;
inline constexpr unsigned kCloseFailedText = 11149;
inline constexpr unsigned kSaveFailedText = 11150;
inline constexpr unsigned kWriteFailedText = 11151;
inline constexpr unsigned kInsertFailedText = 11152;
inline constexpr unsigned kCommandFailedText = 11153;
inline constexpr unsigned kEnableFailedText = 11154;
inline constexpr unsigned kLabelFailedText = 11155;
inline constexpr unsigned kImageFailedText = 11156;
inline constexpr unsigned kGenericFailure = 0;

class CBaseLnkConfig;
// "Command": execute flag 1, the link's dispatch, its result dropped.
void RunLinkCommand(CBaseLnkConfig* link, unsigned id);
// "Query": execute flag 0, the link's dispatch's answer.
int QueryLinkCommand(CBaseLnkConfig* link, unsigned id);
// A link that must exist; raises "Bad pointer" otherwise.
CBaseLnkConfig* RequireLink(CBaseLnkConfig* link);
