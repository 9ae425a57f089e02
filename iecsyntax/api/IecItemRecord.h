#pragma once
// The fields of an IecItemRecord and its two layouts: the one-number forms
// keep the option flags where the two-number forms keep their second number,
// and every later field moves back by four bytes. MIN, MAX, P and C hold the
// bits of a 32-bit float when the float flag is set, else an unsigned value.
// Header only, so that the item browser reads a record without linking the
// IEC library.

#include "IecSyntaxExports.h"

#include "wire/ByteReader.h"
#include "wire/ByteWriter.h"

#include <bit>
#include <cstdint>
#include <cstring>

namespace iec {

// Option flags of a record.
inline constexpr uint32_t kOptionFormat = 0x01;
inline constexpr uint32_t kOptionMin = 0x02;
inline constexpr uint32_t kOptionMax = 0x04;
inline constexpr uint32_t kOptionDeadband = 0x08;
inline constexpr uint32_t kOptionP = 0x10;
inline constexpr uint32_t kOptionC = 0x20;

struct IecItemFields
{
    uint32_t dwNumberCount = 0;
    uint16_t wKindCode = 0;
    uint32_t dwRights = 0;
    uint32_t dwFirstNumber = 0;
    uint32_t dwSecondNumber = 0; // two-number forms only
    uint32_t dwOptions = 0;
    uint32_t dwFormat = 0;
    float fDeadband = 0.0f;
    uint32_t dwFloat = 0;
    uint32_t dwMin = 0;
    uint32_t dwMax = 0;
    uint32_t dwP = 0;
    uint32_t dwC = 0;
};

inline uint32_t FloatBits(float value)
{
    return std::bit_cast<uint32_t>(value);
}

inline float FloatOfBits(uint32_t bits)
{
    return std::bit_cast<float>(bits);
}

// The record of the fields, laid out for their number count (2: the
// two-number layout, any other: the one-number layout); unused bytes are 0.
inline void EncodeItemRecord(const IecItemFields& fields, IecItemRecord& record)
{
    std::memset(record.abyData, 0, sizeof record.abyData);
    korvo::wire::ByteWriter writer(record.abyData, sizeof record.abyData);
    writer.u32le(fields.dwNumberCount);
    writer.u16le(fields.wKindCode);
    writer.u32le(fields.dwRights);
    writer.u32le(fields.dwFirstNumber);
    if (fields.dwNumberCount == 2)
        writer.u32le(fields.dwSecondNumber);
    writer.u32le(fields.dwOptions);
    writer.u32le(fields.dwFormat);
    writer.u32le(FloatBits(fields.fDeadband));
    writer.u32le(fields.dwFloat);
    writer.u32le(fields.dwMin);
    writer.u32le(fields.dwMax);
    writer.u32le(fields.dwP);
    writer.u32le(fields.dwC);
}

inline IecItemFields DecodeItemRecord(const IecItemRecord& record)
{
    korvo::wire::ByteReader reader(record.abyData, sizeof record.abyData);
    IecItemFields fields;
    fields.dwNumberCount = reader.u32le();
    fields.wKindCode = reader.u16le();
    fields.dwRights = reader.u32le();
    fields.dwFirstNumber = reader.u32le();
    if (fields.dwNumberCount == 2)
        fields.dwSecondNumber = reader.u32le();
    fields.dwOptions = reader.u32le();
    fields.dwFormat = reader.u32le();
    fields.fDeadband = FloatOfBits(reader.u32le());
    fields.dwFloat = reader.u32le();
    fields.dwMin = reader.u32le();
    fields.dwMax = reader.u32le();
    fields.dwP = reader.u32le();
    fields.dwC = reader.u32le();
    return fields;
}

} // namespace iec
