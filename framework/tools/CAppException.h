#pragma once
// The one exception class of the framework: a message with the source file
// and line that raised it. Building one also counts it in the developer log.

#include "CAppFormat.h"
#include "KORVO_Kel_export.h"

#include <QString>

class KORVO_KEL_EXPORT CAppException
{
public:
    // Message "Internal Error!", line 0, no file; nothing is logged.
    CAppException();

    // The message is "Exception >" followed by the format filled with the
    // arguments (each "%20" of the format standing for a space).
    template <typename... Arguments>
    CAppException(const QString& file, unsigned line, const QString& format, const Arguments&... arguments)
    {
        Build(file, line, format, QList<CAppFormatArg>{CAppFormatArg(arguments)...});
    }

    // The same with the format taken from the string tables by its id.
    template <typename... Arguments>
    CAppException(const QString& file, unsigned line, int stringId, const Arguments&... arguments)
    {
        Build(file, line, FormatOfId(stringId), QList<CAppFormatArg>{CAppFormatArg(arguments)...});
    }

    CAppException(const CAppException&) = default;
    CAppException& operator=(const CAppException&) = default;
    ~CAppException() = default;

    QString GetMessageW() const { return m_strMessage; }
    QString GetPrgFile() const { return m_strPrgFile; }
    unsigned GetPrgLine() const { return m_nPrgLine; }
    void SetMessage(const QString& message) { m_strMessage = message; }
    void SetPrgFile(const QString& file) { m_strPrgFile = file; }
    void SetPrgLine(unsigned line) { m_nPrgLine = line; }

private:
    static QString FormatOfId(int stringId);
    void Build(const QString& file, unsigned line, const QString& format,
               const QList<CAppFormatArg>& arguments);

    QString m_strMessage;
    unsigned m_nPrgLine = 0;
    QString m_strPrgFile;
};

// Raises a CAppException located at the raising line.
#define KEL_THROW(...) throw CAppException(QStringLiteral(__FILE__), __LINE__, __VA_ARGS__)
