// Browsing the address forms.

#include "IecBrowse.h"

#include "IecSyntaxExports.h"
#include "IecSyntaxTable.h"
#include "MatchWildcard.h"

#include <cstring>
#include <string_view>

namespace iec {

namespace {

bool Matches(const IecSyntaxEntry& entry, std::string_view filter, uint32_t kindMask, uint16_t dataType,
             uint32_t accessMask)
{
    if (!filter.empty() && !MatchWildcard(filter, entry.pattern))
        return false;
    if (dataType != 0 && dataType != entry.wDataType)
        return false;
    return (accessMask & entry.dwAccessMask) == accessMask && (kindMask & entry.dwKindMask) != 0;
}

} // namespace

int BrowseItem(uint32_t kindMask, const char* filter, uint32_t dataType, uint32_t accessMask, char* text,
               int32_t* cursor)
{
    if (!filter || !text || !cursor)
        return 0;
    const size_t filterLength = strnlen(filter, kWildcardCopyBytes);
    if (filterLength >= kWildcardCopyBytes)
        return 0;
    const auto entries = ActiveEntries();
    // Any cursor but the first's starts after the form it names; one that
    // stands on the last form or beyond it (the end code included, as an
    // unsigned number) ends at once.
    uint32_t start = 0;
    if (*cursor != kCursorFirst) {
        start = uint32_t(*cursor) + 1;
        if (start >= entries.size()) {
            *cursor = kCursorBeyond;
            return 0;
        }
    }
    const std::string_view wanted(filter, filterLength);
    for (size_t index = start; index < entries.size(); ++index) {
        const IecSyntaxEntry& entry = entries[index];
        if (!Matches(entry, wanted, kindMask, uint16_t(dataType), accessMask))
            continue;
        static_assert(kPatternBytes <= size_t(kIecPatternBytes));
        std::memcpy(text, entry.pattern.data(), entry.pattern.size());
        text[entry.pattern.size()] = '\0';
        *cursor = index + 1 == entries.size() ? kCursorEnd : int32_t(index);
        return 1;
    }
    *cursor = kCursorEnd;
    return 0;
}

} // namespace iec
