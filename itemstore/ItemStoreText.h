#pragma once
// The two text forms of an item store: UTF-16 texts (the console's store)
// and 8-bit texts in the ANSI code page (the item browser's reader). Each
// form gives the size of a text unit, of a dictionary record and of the
// name field in it, and turns units into text and back.

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace itemstore {

struct WideText
{
    using String = QString;
    static constexpr size_t kUnitBytes = 2;
    static constexpr size_t kDictionaryRecord = 104;
    static constexpr size_t kNameUnits = 50; // 49 characters and a NUL

    // The text of `units` units at `bytes` (little-endian).
    static String Decode(const uint8_t* bytes, size_t units);
    static size_t Units(const String& text) { return size_t(text.size()); }
    // The text's units, little-endian, appended to `out`.
    static void Append(std::vector<uint8_t>& out, const String& text);
    // The unit at `bytes`.
    static uint32_t UnitAt(const uint8_t* bytes) { return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8; }
};

struct AnsiText
{
    using String = QByteArray;
    static constexpr size_t kUnitBytes = 1;
    static constexpr size_t kDictionaryRecord = 54;
    static constexpr size_t kNameUnits = 50;

    static String Decode(const uint8_t* bytes, size_t units)
    {
        return QByteArray(reinterpret_cast<const char*>(bytes), qsizetype(units));
    }
    static size_t Units(const String& text) { return size_t(text.size()); }
    static void Append(std::vector<uint8_t>& out, const String& text)
    {
        out.insert(out.end(), text.begin(), text.end());
    }
    static uint32_t UnitAt(const uint8_t* bytes) { return bytes[0]; }
};

// The units of a NUL-terminated text that starts at `bytes` and may use at
// most `units` units; false when no NUL lies within them.
template <typename Text> bool TerminatedUnits(const uint8_t* bytes, size_t units, size_t& length)
{
    for (size_t unit = 0; unit < units; ++unit)
        if (Text::UnitAt(bytes + unit * Text::kUnitBytes) == 0) {
            length = unit;
            return true;
        }
    return false;
}

} // namespace itemstore
