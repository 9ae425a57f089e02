#pragma once
// "Verify.txt", the developer's file of corrections noted in the debug view:
// records of a parameter's key, alias and name, with the new name and help
// as description lines ready to paste and a free note. UTF-16LE text without
// byte-order mark and with CR LF line ends; a date line precedes the first
// record a process writes. Each record is added to what the file holds, and
// the file is replaced whole, so a failed write leaves the old one as it was.

#include "KORVO_Kel_export.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

class KORVO_KEL_EXPORT CAppVerifyFile
{
public:
    // Where the date line takes the local time from; null: the clock.
    using Clock = QDateTime (*)();

    // What one record is made of: the parameter's full key, alias, name and
    // help text, and what the developer typed for name, help and note.
    struct Entry
    {
        QString key;
        QString alias;
        QString name;
        QString help;
        QString typedName;
        QString typedHelp;
        QString note;
    };

    static constexpr const char16_t* kFileName = u"Verify.txt";

    explicit CAppVerifyFile(Clock clock = nullptr) : m_clock(clock) {}

    // The file of the running process, whose date line is written once.
    static CAppVerifyFile& Process();

    // The record's text, empty when name and help are unchanged (line ends
    // aside) and the note is empty: nothing is to be written then.
    static QString Record(const Entry& entry);
    // The text as an attribute value between double quotes.
    static QString XmlAttribute(const QString& text);
    // The text as the file holds it: two bytes per character, low first.
    static QByteArray Utf16Le(const QString& text);

    // Adds the record (with the date line before the first one) to
    // "Verify.txt" in the folder (a folder ends with its separator; empty:
    // the current directory). A file that cannot be read or written is
    // reported to the user and raises CAppException; the file then stays as
    // it was, and the date line is still to come.
    void Append(const QString& folder, const QString& record);

    void SetClock(Clock clock) { m_clock = clock; }
    // The next record is again the first one of the process.
    void ForgetDateLine() { m_bDateWritten = false; }
    bool IsDateWritten() const { return m_bDateWritten; }

private:
    QString DateLine() const;
    [[noreturn]] static void RaiseFileError(const QString& path, const QString& reason);

    Clock m_clock;
    bool m_bDateWritten = false;
};
