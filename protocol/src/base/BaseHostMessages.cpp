/*
 * Routes the library's texts to a host sink, to the developer log or to a message box, and raises
 * the library's standard exceptions. The sink is a single stored pointer that the sending
 * functions look up at the time of each message, so installing or clearing it takes effect with
 * the next one. Fatal reports first build their text in one shared string and then send it, so
 * that string keeps the last such text until another overwrites it.
 */
#include "BaseHostMessages.h"

#include "BaseGlobalEntry.h"

#include "CAppDebug.h"
#include "CAppDebugLogger.h"
#include "CAppException.h"
#include "CAppTools.h"
#include "COutputInfoInterface.h"

#include <exception>

namespace {

COutputInfoInterface*& sinkPointer()
{
    static COutputInfoInterface* sink = nullptr;
    return sink;
}

void recordInDeveloperLog(const QString& text)
{
    // The text goes in as an argument, not as the format, so a percent sign in it is not taken for
    // a placeholder.
    CAppDebug::GetLogger()->Trace(QStringLiteral("%s"), text);
}

} // namespace

QString ProtocolString(unsigned id)
{
    if (const char* own = korvoProtocolStringTable(id))
        return QString::fromUtf8(own);
    return CAppTools::LoadStringW(id);
}

void SetOutputInfo(COutputInfoInterface* sink)
{
    sinkPointer() = sink;
}
COutputInfoInterface* GetOutputInfo()
{
    return sinkPointer();
}

void SendHostMessage(const QString& text, int level)
{
    // Either the sink or the log gets the text, not both; TraceText and WarnText below differ in
    // that they log in either case.
    if (COutputInfoInterface* sink = sinkPointer())
        sink->AddMessage(text, level);
    else
        recordInDeveloperLog(text);
}

void ReportFileNotSaved(const QString& file, const QString& reason)
{
    constexpr unsigned kCannotSaveFileText = 11243;
    SendHostMessage(KelFormat(ProtocolString(kCannotSaveFileText), file) + u' ' + reason,
                    COutputInfoInterface::Error);
}

int RefuseWithMessage(const QString& text)
{
    SendHostMessage(text, COutputInfoInterface::Error);
    CAppTools::MessageBoxW(text, kBoxOk);
    return 0;
}

QString& SharedMessageText()
{
    static QString text;
    return text;
}

void ReportFatalError(unsigned id)
{
    SharedMessageText() = ProtocolString(id == 0 ? kInternalErrorText : id);
    SendHostMessage(SharedMessageText(), COutputInfoInterface::Error);
}

void ReportFatalError(unsigned id, const QString& reason)
{
    if (reason.isEmpty())
        return ReportFatalError(id);
    const QString fatal = ProtocolString(id == 0 ? kInternalErrorText : id);
    // The reason goes before the closing line break. "Failed.\n" with reason " no file " becomes
    // "Failed. no file\n".
    SharedMessageText() = fatal.trimmed() + u' ' + reason.trimmed() +
                          (fatal.endsWith(u'\n') ? QStringLiteral("\n") : QString());
    SendHostMessage(SharedMessageText(), COutputInfoInterface::Error);
}

QString CurrentExceptionText()
{
    try {
        // Rethrows the exception being handled just to sort it by type. With none being handled,
        // this statement ends the program through std::terminate.
        throw;
    } catch (const CAppException& error) {
        return error.GetMessageW();
    } catch (const std::exception& error) {
        return QString::fromLocal8Bit(error.what());
    } catch (...) {
        return QString();
    }
}

void TraceText(const QString& text)
{
    // The flags and the sink decide only about the host's copy; the log entry below is written
    // regardless.
    if (IsDevMode() == 1 && IsExpertMode() == 1 && sinkPointer())
        sinkPointer()->AddMessage(text + u'\n', COutputInfoInterface::Warning);
    recordInDeveloperLog(text);
}

void WarnText(const QString& text)
{
    if (COutputInfoInterface* sink = sinkPointer())
        sink->AddMessage(text + u'\n', COutputInfoInterface::Warning);
    recordInDeveloperLog(text);
}

void RaiseBadPointer(const char* source, unsigned line)
{
    throw CAppException(QString::fromLatin1(source), line, ProtocolString(kBadPointerText));
}

void RaiseOperationError(const char* source, unsigned line, const QString& operation)
{
    throw CAppException(QString::fromLatin1(source), line,
                        KelFormat(ProtocolString(kOperationErrorText), operation));
}
