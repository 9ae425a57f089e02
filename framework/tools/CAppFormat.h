#pragma once
// printf-style formatting of the framework's texts from typed arguments.
//
// Formats come from string tables and profiles at run time, so they are never
// handed to the C library: each placeholder takes the next argument, and a
// format whose placeholders do not match the arguments is reported instead of
// reading memory that was never passed.

#include "KORVO_Kel_export.h"

#include <QList>
#include <QString>

#include <cstdint>

// One argument of a format: an integer (kept with its signedness), a real
// number or a text.
class KORVO_KEL_EXPORT CAppFormatArg
{
public:
    enum class Kind { Signed, Unsigned, Real, Text };

    CAppFormatArg(int value) : m_kind(Kind::Signed), m_signed(value) {}
    CAppFormatArg(long value) : m_kind(Kind::Signed), m_signed(value) {}
    CAppFormatArg(long long value) : m_kind(Kind::Signed), m_signed(value) {}
    CAppFormatArg(short value) : m_kind(Kind::Signed), m_signed(value) {}
    CAppFormatArg(signed char value) : m_kind(Kind::Signed), m_signed(value) {}
    CAppFormatArg(unsigned value) : m_kind(Kind::Unsigned), m_unsigned(value) {}
    CAppFormatArg(unsigned long value) : m_kind(Kind::Unsigned), m_unsigned(value) {}
    CAppFormatArg(unsigned long long value) : m_kind(Kind::Unsigned), m_unsigned(value) {}
    CAppFormatArg(unsigned short value) : m_kind(Kind::Unsigned), m_unsigned(value) {}
    CAppFormatArg(unsigned char value) : m_kind(Kind::Unsigned), m_unsigned(value) {}
    CAppFormatArg(double value) : m_kind(Kind::Real), m_real(value) {}
    CAppFormatArg(float value) : m_kind(Kind::Real), m_real(value) {}
    CAppFormatArg(const QString& value) : m_kind(Kind::Text), m_text(value) {}
    CAppFormatArg(const char* value) : m_kind(Kind::Text), m_text(QString::fromUtf8(value)) {}

    Kind kind() const { return m_kind; }
    std::int64_t asSigned() const;
    std::uint64_t asUnsigned() const;
    double asReal() const;
    QString asText() const;

private:
    Kind m_kind;
    std::int64_t m_signed = 0;
    std::uint64_t m_unsigned = 0;
    double m_real = 0.0;
    QString m_text;
};

class KORVO_KEL_EXPORT CAppFormat
{
public:
    // Formats printf-style. Conversions: d i u o x X c s S f F e E g G and %%,
    // with the flags - + space # 0, a width and a precision (digits or *), and
    // the size prefixes h hh l ll L I I32 I64 (l is 32 bits, as on the machine
    // the files come from). A placeholder without an argument is copied as it
    // stands; *complete (when given) tells whether placeholders and arguments
    // matched one to one.
    static QString Format(const QString& format, const QList<CAppFormatArg>& arguments,
                          bool* complete = nullptr);

    // Number of arguments the format's placeholders take.
    static int CountArguments(const QString& format);
};

// Formats with the arguments given in line: KelFormat("%s_%u", key, index).
template <typename... Arguments> QString KelFormat(const QString& format, const Arguments&... arguments)
{
    return CAppFormat::Format(format, QList<CAppFormatArg>{CAppFormatArg(arguments)...});
}
