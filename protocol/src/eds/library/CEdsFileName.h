#pragma once
// The identity of a device (vendor, product type, product code, major and
// minor revision) and the library file name made from it,
// "%04X%04X%04X%02X%02X.eds", with the names that go with it: the library
// entry that matched a lookup, a module's external id and the product name
// to show. The texts are 8-bit, in the process's ANSI code page.

#include <QByteArray>
#include <QString>
#include <QtGlobal>

namespace korvo::wire {
class ByteReader;
}

class CEdsFileName
{
public:
    // EDS types of FindInLibrary.
    enum { TYPE_CHASSIS = 0, TYPE_MODULE = 1, TYPE_DEVICE = 2 };
    // Bytes of the CIP identity record that SetFromIdentity reads.
    static constexpr int kIdentityRecordSize = 47;

    CEdsFileName();
    CEdsFileName(quint16 vendor, quint16 productType, quint16 productCode, quint8 major, quint8 minor);
    explicit CEdsFileName(const QByteArray& fileName);
    // Vendor in the high half of the first word, product type and code in
    // the low and high halves of the second, major and minor in the lowest
    // two bytes of the third.
    CEdsFileName(quint32 first, quint32 second, quint32 third);
    CEdsFileName(const CEdsFileName& other);
    CEdsFileName& operator=(const CEdsFileName& other);
    virtual ~CEdsFileName() = default;

    void SetFileName(const char* text);
    void SetFileName(const QByteArray& text);
    // Sets the text without parsing the identity from it.
    void SetFileNameOnly(const QByteArray& text);
    // The identity record as a device's identity object sends attributes 1
    // to 7; size is the number of bytes given (at most 32 name bytes are
    // taken, never past the record). False when the record is too short
    // for the identity.
    bool SetFromIdentity(const quint8* record, int size = kIdentityRecordSize);
    // Two little-endian words: vendor, product type; product code, major,
    // minor.
    bool SetFromPackedIdentity(quint32 first, quint32 second);
    void SetExternalID(const QByteArray& text) { m_strExternalID = text; }

    quint16 GetVendor() const { return m_wVendor; }
    quint16 GetProductType() const { return m_wProductType; }
    quint16 GetProductCode() const { return m_wProductCode; }
    quint8 GetMajorRevision() const { return m_byMajorRevision; }
    quint8 GetMinorRevision() const { return m_byMinorRevision; }
    QByteArray GetFileName() const { return m_strFileName; }
    QByteArray GetLibraryFileName() const { return m_strLibraryFileName; }
    QByteArray GetExternalID() const { return m_strExternalID; }
    QByteArray GetProductName() const { return m_strProductName; }
    // The device-library folder followed by the library file name; empty
    // for a name that is not a plain file name.
    QString GetLibraryFilePath() const;

    // Whether this file name holds the first 14 characters of the other's.
    bool IsSameProduct(CEdsFileName other) const;
    // Whether the library file of the last successful lookup opens.
    bool LibraryFileExists() const;
    // The best entry of the library list for this identity: the same
    // product and major revision, the nearest minor revision (the earlier
    // entry on a tie). Errors go to the host; false when none fits.
    bool FindInLibrary(int edsType);
    // The module entry with this external id that fits the chassis (looked
    // up before with FindInLibrary(TYPE_CHASSIS)).
    bool FindModuleByExternalID(const CEdsFileName& chassis);

    // Reads the identity from the file name's fixed places; a piece that is
    // not hexadecimal leaves its field.
    void ParseFileName();

    // The library file name of an identity.
    static QByteArray MakeFileName(quint16 vendor, quint16 productType, quint16 productCode, quint8 major,
                                   quint8 minor);

private:
    void RebuildFileName();
    // The identity's numbers from the reader's position as the identity
    // record lays them out: vendor, product type and product code (16 bits
    // each, little-endian), then the major and the minor revision.
    void ReadIdentity(korvo::wire::ByteReader& reader);

    quint16 m_wVendor = 0;
    quint16 m_wProductType = 0;
    quint16 m_wProductCode = 0;
    quint8 m_byMajorRevision = 0;
    quint8 m_byMinorRevision = 0;
    QByteArray m_strFileName;
    QByteArray m_strLibraryFileName;
    QByteArray m_strExternalID;
    QByteArray m_strProductName;
};

// A text of the string table in the ANSI code page.
QByteArray AnsiString(unsigned id);
QByteArray ToAnsi(const QString& text);
QString FromAnsi(const QByteArray& text);
