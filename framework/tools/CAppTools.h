#pragma once
// Stateless utilities of the framework: numbers read and written in the
// bases parameters use, byte-array text, key paths, string tables and
// resources of the loaded libraries, message boxes, control versions.

#include "KORVO_Kel_export.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

class KORVO_KEL_EXPORT CAppTools
{
public:
    class Flags;
    class Type;
    class MapStringToIndex;
    class MapStringToRef;

    // Display and input bases; also used as sets of allowed bases.
    enum EN_BASE : unsigned {
        BASE_BINARY = 1,
        BASE_OCTAL = 2,
        BASE_DECIMAL = 4,
        BASE_HEXADECIMAL = 8,
        BASE_FLOAT = 16,
        BASE_ALL_INTEGER = BASE_BINARY | BASE_OCTAL | BASE_DECIMAL | BASE_HEXADECIMAL,
    };

    // Numbers and text.
    // Reads a 32-bit number; a prefix picks the base among the allowed ones
    // ("+"/"-" decimal, "0X" hexadecimal, "0" octal, "B" binary). Bad text,
    // overflow and a value outside the signed range raise an int (0).
    static quint32 StringToDwordThrow(const QString& text, int isSigned, unsigned allowedBases);
    // The same; any failure is reported to the user and gives 0.
    static quint32 StringToDword(const QString& text, int isSigned, unsigned allowedBases);
    static quint64 StringToInt64(const QString& text, int isSigned, unsigned allowedBases);
    // Binary digits from the highest set bit, a space after every bit whose
    // number is a multiple of 4; "0" for 0.
    static QString BinaryToString(quint32 value);
    static QString Binary64ToString(quint64 value);
    static QString DwordToString(quint32 value, const QString& format);
    static QString Dump(const QByteArray& bytes, const QString& format);
    // Appends the bytes written in the text (decimal or hexadecimal numbers
    // separated by spaces or commas); bad text raises "Error" and appends
    // nothing.
    static void GetData(QByteArray& bytes, const QString& text, unsigned base);
    static EN_BASE GetFormatBase(const QString& format);
    static quint32 AllignType(quint32 value, int isSigned, unsigned bitCount);
    static int IsInferiorTo(quint64 first, quint64 second, int isSigned);
    static int IsSuperiorTo(quint64 first, quint64 second, int isSigned);
    static void IPStringToDword(const QString& text, quint32& value);
    static QString FormatReturn(const QString& text);

    // Keys.
    // Cuts the path before the key's last backslash into tokens (runs of
    // dots, runs of backslashes, names), appends them to paths and leaves
    // the final key in key.
    static void KeyToPaths(QStringList& paths, QString& key);
    // The key without a trailing "_" and number (KEY_12 and KEY_ give KEY).
    static QString GetRootKey(const QString& key);

    // Resources of the loaded libraries and the host.
    // The text of a string id from the framework's table, then from the
    // tables of the client libraries in the order they were chained; empty
    // when none has it.
    static QString LoadStringW(unsigned id);
    // The 8-bit text of an embedded XML or HTML resource by number; the
    // string is left unchanged when no library holds it.
    static void LoadXML(unsigned resourceNumber, QString& text);
    // Chains a client library's string table and resource folder (a Qt
    // resource path such as ":/KORVO_Protocol/html") after those chained
    // before it.
    static void ChainModuleResources(const char* (*stringTable)(unsigned), const QString& resourceFolder);
    // Takes back what a client library chained, when it is unloaded.
    static void UnchainModuleResources(const char* (*stringTable)(unsigned));
    // The string tables chained now, in their order.
    static QList<const char* (*)(unsigned)> ChainedStringTables();
    // The resource folder chained with that table; empty when it is not
    // chained or came without a folder.
    static QString ChainedResourceFolder(const char* (*stringTable)(unsigned));
    // Shows a message box through the host's sink; the button pressed, or 0
    // when no host shows boxes.
    static int MessageBoxW(const QString& text, unsigned style);
    static quint32 GetDllVersion(const QString& libraryName);
    static quint32 GetCtrlDllVersion();

    // Names of type numbers.
    static QString VtToString(quint32 type);

    CAppTools() = delete;
};
