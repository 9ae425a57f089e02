/*
 * Runs the browse functions in loops and gathers their results into rows that tests can compare
 * with expected lists. Each walk starts at the first-element cursor, lets the browse call advance
 * it, and stores the new cursor in the row. The optional end pointer receives the cursor as the
 * last call left it.
 */
#pragma once
// The browse calls of the tests as lists: every topic, module or item a walk
// from cursor -3 gives, with the cursor after each, and the cursor the walk
// ends with.

#include "CVemoSymbApp.h"
#include "ItemBrowse.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace korvo::test {

// Rows are filled by position, so reordering the integer fields would still compile but mix up the
// values. The defaulted comparison covers the cursor too.
struct TopicRow
{
    std::string name;
    int32_t card, chan, equip, refresh, cursor;
    bool operator==(const TopicRow&) const = default;
};

struct ModuleRow
{
    std::string root, name;
    int32_t input, output, offsetInput, offsetOutput, cursor;
    bool operator==(const ModuleRow&) const = default;
};

struct NameRow
{
    std::string name;
    int32_t cursor;
    bool operator==(const NameRow&) const = default;
};

// A cursor of 0 says the row just read was the last, so the loop stops without another call. The
// end value is then 0; any other value means a call failed or found nothing.
inline std::vector<TopicRow> Topics(itembrowser::CVemoSymbApp& app, int32_t* end = nullptr)
{
    std::vector<TopicRow> rows;
    int32_t cursor = itembrowser::kCursorFirst;
    std::array<char, kItemBrowserNameBytes> name{};
    TopicBrowseValues values{};
    while (cursor != 0 && itembrowser::BrowseTopic(app, name.data(), &values, &cursor) == 1)
        rows.push_back(
            {name.data(), values.nCard, values.nChan, values.nEquip, values.nRefreshPeriod, cursor});
    if (end)
        *end = cursor;
    return rows;
}

inline std::vector<ModuleRow> Modules(itembrowser::CVemoSymbApp& app, const char* topic,
                                      int32_t* end = nullptr)
{
    std::vector<ModuleRow> rows;
    int32_t cursor = itembrowser::kCursorFirst;
    ModuleBrowseRecord record{};
    while (cursor != 0 && itembrowser::BrowseModule(app, 1, topic, &record, &cursor) == 1) {
        // Each successful call hands over two new[] texts. They are taken into owners before the
        // row is built, so they are freed even if adding it throws; the row keeps its own string
        // copies.
        const std::unique_ptr<char[]> root(record.pszTagNameRoot);
        const std::unique_ptr<char[]> name(record.pszIDModule);
        rows.push_back({root.get(), name.get(), record.nInputSize, record.nOutputSize, record.nOffsetInput,
                        record.nOffsetOutput, cursor});
    }
    if (end)
        *end = cursor;
    return rows;
}

// The one buffer is reused for each name, which is copied up to its NUL into the row.
inline std::vector<NameRow> ItemsOfModule(itembrowser::CVemoSymbApp& app, const char* topic,
                                          const char* module, int32_t* end = nullptr)
{
    std::vector<NameRow> rows;
    int32_t cursor = itembrowser::kCursorFirst;
    std::array<char, kItemBrowserNameBytes> name{};
    while (cursor != 0 && itembrowser::BrowseItemFromModule(app, 2, topic, module, name.data(), &cursor) == 1)
        rows.push_back({name.data(), cursor});
    if (end)
        *end = cursor;
    return rows;
}

// bBrowseItem until it answers 0.
inline std::vector<NameRow> ItemsOfTopic(itembrowser::CVemoSymbApp& app, const char* topic,
                                         const char* pattern, uint32_t dataType, uint32_t accessMask,
                                         int32_t* end = nullptr)
{
    std::vector<NameRow> rows;
    int32_t cursor = itembrowser::kCursorFirst;
    std::array<char, kItemBrowserNameBytes> name{};
    // Unlike the other walks, this one does not stop at cursor 0 but calls once more and ends only
    // on a result other than 1. The end value therefore comes from that refused call.
    while (itembrowser::BrowseItem(app, 3, topic, pattern, dataType, accessMask, name.data(), &cursor) == 1)
        rows.push_back({name.data(), cursor});
    if (end)
        *end = cursor;
    return rows;
}

// Drops the cursors but keeps order and duplicates, for tests that compare names alone.
inline std::vector<std::string> Names(const std::vector<NameRow>& rows)
{
    std::vector<std::string> names;
    for (const NameRow& row : rows)
        names.push_back(row.name);
    return names;
}

inline std::vector<std::string> Names(const std::vector<TopicRow>& rows)
{
    std::vector<std::string> names;
    for (const TopicRow& row : rows)
        names.push_back(row.name);
    return names;
}

} // namespace korvo::test
