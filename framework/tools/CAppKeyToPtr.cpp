#include "CAppKeyToPtr.h"

#include <array>
#include <cstdint>

namespace detail {
namespace {

// The keys' texts are compared by their storage: an entry holds the text it
// was made from, so that storage is neither freed nor changed (a change to
// a shared text copies it first) while the entry lasts. Texts without
// storage of their own (literals, raw data) are not kept: raw data may
// change under them.
struct UpperKeyEntry
{
    QString source;
    QString upper;
};

constexpr std::size_t kUpperKeySlots = 64;

thread_local std::array<UpperKeyEntry, kUpperKeySlots> tUpperKeys;

UpperKeyEntry& SlotOf(const QString& key)
{
    const auto place = reinterpret_cast<std::uintptr_t>(key.constData());
    return tUpperKeys[((place >> 4) ^ (place >> 11)) % kUpperKeySlots];
}

bool HasOwnStorage(const QString& key)
{
    return key.data_ptr().isMutable();
}

QString MakeUpper(const QString& key)
{
    const qsizetype size = key.size();
    QString upper(size, Qt::Uninitialized);
    const QChar* text = key.constData();
    char16_t* out = reinterpret_cast<char16_t*>(upper.data());
    for (qsizetype i = 0; i < size; ++i)
        out[i] = AsciiUpper(text[i].unicode());
    return upper;
}

} // namespace

QString UpperAsciiKeyText(const QString& key)
{
    if (!HasOwnStorage(key))
        return MakeUpper(key);
    UpperKeyEntry& entry = SlotOf(key);
    if (entry.source.constData() == key.constData() && entry.source.size() == key.size())
        return entry.upper;
    QString upper = MakeUpper(key);
    entry.source = key;
    entry.upper = upper;
    return upper;
}

} // namespace detail
