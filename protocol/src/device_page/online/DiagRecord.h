#pragma once
// The 182-byte diagnostic record the scanner module keeps for one I/O
// connection or local slave, as the diagnostic page shows it: each field's
// offset, width, display key and format, and whether the key belongs to the
// record level or to the connection level.

#include <QString>
#include <QtGlobal>

#include <array>
#include <span>

inline constexpr size_t kDiagRecordSize = 182;
using DiagRecordBytes = std::array<quint8, kDiagRecordSize>;

enum class DiagFormat { Decimal, Hex, Address };

struct DiagField
{
    quint16 offset;
    quint8 width;
    const char16_t* key;
    DiagFormat format;
};

// The record-level keys in the order the page writes them: the four state
// and status fields, then the seven counters.
std::span<const DiagField> DiagRecordLevelFields();
// The connection-level keys, from CIP_STATUS to CONS_CURRENT_TIME2.
std::span<const DiagField> DiagConnectionLevelFields();

// The field's value (little-endian, 1, 2 or 4 bytes).
quint32 DiagFieldValue(const DiagRecordBytes& record, quint16 offset, quint8 width);
// The field's text: "%lu", "0x%X", or "%d.%d.%d.%d" most significant byte
// first.
QString FormatDiagField(const DiagRecordBytes& record, const DiagField& field);

// The fields the status texts and packet counts read.
quint16 DiagInputStatus(const DiagRecordBytes& record);
quint16 DiagOutputStatus(const DiagRecordBytes& record);
quint8 DiagGeneralStatus(const DiagRecordBytes& record);
quint16 DiagExtendedStatus(const DiagRecordBytes& record);
quint32 DiagPacketSum(const DiagRecordBytes& record);
quint32 DiagOtApi(const DiagRecordBytes& record);
quint32 DiagToApi(const DiagRecordBytes& record);
