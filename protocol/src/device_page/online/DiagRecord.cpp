/*
 * Describes a fixed diagnostic record through two field tables and turns its bytes into numbers
 * and text. Callers go through a table and pass each entry to FormatDiagField, which reads the
 * number with DiagFieldValue and formats it. The small accessors at the end read single fields by
 * fixed offset, so an offset changed in a table must be changed there too.
 */
#include "DiagRecord.h"

#include "wire/ByteReader.h"

namespace {

using enum DiagFormat;

// Entries stand in output order, not offset order. The status bytes at 178 and 180 appear again in
// the connection table under other keys.
constexpr DiagField kRecordLevel[] = {
    {22, 2, u"INPUT_STATUS", Decimal},        {24, 2, u"OUTPUT_STATUS", Decimal},
    {178, 1, u"GENERAL_STATUS", Hex},         {180, 2, u"EXTENDED_STATUS", Hex},
    {0, 2, u"FRAME_ERROR_COUNTER", Decimal},  {2, 2, u"TIME_OUT_COUNTER", Decimal},
    {4, 2, u"REFUSED_COUNTER", Decimal},      {6, 4, u"PRODUCTION_COUNTER", Decimal},
    {10, 4, u"CONSUMPTION_COUNTER", Decimal}, {14, 4, u"PROD_BYTE_COUNTER", Decimal},
    {18, 4, u"CONS_BYTE_COUNTER", Decimal},
};

// Bytes 102 to 103 and 140 to 141 belong to no entry, so offsets cannot be derived by adding up
// the widths.
constexpr DiagField kConnectionLevel[] = {
    {178, 1, u"CIP_STATUS", Hex},
    {180, 2, u"EXT_STATUS", Hex},
    {30, 4, u"PROD_CONN_ID", Hex},
    {34, 4, u"CONS_CONN_ID", Hex},
    {38, 4, u"OT_API", Decimal},
    {42, 4, u"TO_API", Decimal},
    {46, 4, u"OT_RPI", Decimal},
    {50, 4, u"TO_RPI", Decimal},
    {54, 4, u"OTOT_NETPAR", Decimal},
    {58, 4, u"TTOO_NETPAR", Decimal},
    {62, 2, u"ORI_CNX_SN", Decimal},
    {64, 2, u"ORI_VENDOR_ID", Decimal},
    {66, 4, u"ORI_SN", Decimal},
    {70, 4, u"SEND_SOCKET_ID", Hex},
    {74, 4, u"SEND_REMOTE_IP", Address},
    {78, 2, u"SEND_REMOTE_PORT", Decimal},
    {80, 4, u"SEND_LOCAL_IP", Address},
    {84, 2, u"SEND_LOCAL_PORT", Decimal},
    {86, 4, u"RCV_SOCKET_ID", Hex},
    {90, 4, u"RCV_REMOTE_IP", Address},
    {94, 2, u"RCV_REMOTE_PORT", Decimal},
    {96, 4, u"RCV_LOCAL_IP", Address},
    {100, 2, u"RCV_LOCAL_PORT", Decimal},
    {104, 4, u"CURRENT_TIME_PROD", Decimal},
    {108, 4, u"PROD_TIME", Decimal},
    {112, 4, u"PROD_SEQUENCE_NUMBER", Decimal},
    {116, 4, u"PROD_LAST_TIME", Decimal},
    {120, 4, u"PROD_MAX_TIME", Decimal},
    {124, 4, u"PROD_MIN_TIME", Decimal},
    {128, 4, u"PROD_RPI", Decimal},
    {132, 2, u"PROD_OVERRUN", Decimal},
    {134, 2, u"PROD_UNDERRUN", Decimal},
    {136, 4, u"PROD_CURRENT_TIME2", Decimal},
    {142, 4, u"CONS_CURRENT_TIME_CONS", Decimal},
    {146, 4, u"CONS_TIME", Decimal},
    {150, 4, u"CONS_SEQUENCE_NUMBER", Decimal},
    {154, 4, u"CONS_LAST_TIME", Decimal},
    {158, 4, u"CONS_MAX_TIME", Decimal},
    {162, 4, u"CONS_MIN_TIME", Decimal},
    {166, 4, u"CONS_RPI", Decimal},
    {170, 2, u"CONS_OVERRUN", Decimal},
    {172, 2, u"CONS_UNDERRUN", Decimal},
    {174, 4, u"CONS_CURRENT_TIME2", Decimal},
};

} // namespace

std::span<const DiagField> DiagRecordLevelFields()
{
    // The table has static storage, so the span stays valid for the whole run.
    return kRecordLevel;
}

std::span<const DiagField> DiagConnectionLevelFields()
{
    return kConnectionLevel;
}

// Offset plus width must stay within 182 bytes; the last table field, 180 plus 2, ends exactly
// there. The bytes 0x10 0x27 read with width 2 give 10000.
quint32 DiagFieldValue(const DiagRecordBytes& record, quint16 offset, quint8 width)
{
    korvo::wire::ByteReader in(record.data(), record.size());
    in.seek(offset);
    switch (width) {
    case 1:
        return in.u8();
    case 2:
        return in.u16le();
    // Any width other than 1 or 2 is read as four bytes.
    default:
        return in.u32le();
    }
}

QString FormatDiagField(const DiagRecordBytes& record, const DiagField& field)
{
    const quint32 value = DiagFieldValue(record, field.offset, field.width);
    switch (field.format) {
    case Hex:
        // No zero padding: 31 becomes 0x1F. Only the digits are put in upper case, so the prefix
        // keeps its small x.
        return QStringLiteral("0x") + QString::number(value, 16).toUpper();
    case Address:
        // The value was read little-endian, so the last byte in the record is printed first: 0A 01
        // A8 C0 gives 192.168.1.10.
        return QStringLiteral("%1.%2.%3.%4")
            .arg(value >> 24)
            .arg((value >> 16) & 0xFF)
            .arg((value >> 8) & 0xFF)
            .arg(value & 0xFF);
    case Decimal:
        break;
    }
    return QString::number(value);
}

quint16 DiagInputStatus(const DiagRecordBytes& record)
{
    // The field is two bytes wide, so the cast loses nothing; the same holds for the other
    // narrowing accessors.
    return quint16(DiagFieldValue(record, 22, 2));
}

quint16 DiagOutputStatus(const DiagRecordBytes& record)
{
    return quint16(DiagFieldValue(record, 24, 2));
}

quint8 DiagGeneralStatus(const DiagRecordBytes& record)
{
    return quint8(DiagFieldValue(record, 178, 1));
}

quint16 DiagExtendedStatus(const DiagRecordBytes& record)
{
    return quint16(DiagFieldValue(record, 180, 2));
}

quint32 DiagPacketSum(const DiagRecordBytes& record)
{
    // Adds the production and consumption counters in 32 bits, so the sum wraps: 0xFFFFFFFF plus 2
    // gives 1.
    return DiagFieldValue(record, 6, 4) + DiagFieldValue(record, 10, 4);
}

quint32 DiagOtApi(const DiagRecordBytes& record)
{
    return DiagFieldValue(record, 38, 4);
}

quint32 DiagToApi(const DiagRecordBytes& record)
{
    return DiagFieldValue(record, 42, 4);
}
