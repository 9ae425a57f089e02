// Browsing topics, modules and items, and checking item texts.

#include "ItemBrowse.h"

#include "CVemoSymbApp.h"
#include "IecItemRecord.h"
#include "ItemBrowserTexts.h"
#include "ItemTypeTable.h"
#include "MatchWildcard.h"

#include "CAppParamListKey.h"

namespace itembrowser {

namespace {

// Kinds 1 to 3 are accepted. CheckCandidate hands the same number to the validator as its kind
// mask.
constexpr uint32_t kFirstKind = 1;
constexpr uint32_t kLastKind = 3;

bool IsKind(uint32_t kind)
{
    return kind >= kFirstKind && kind <= kLastKind;
}

// The index a cursor asks for in a list of `count` elements, or -1 when it
// names none.
int64_t IndexOf(int32_t cursor, unsigned count)
{
    // A cursor is either the start value or a place counted from 1. With 5 elements, cursor 5
    // gives index 4 and cursor 6 gives -1. The start value gives -1 too when the list is empty.
    if (cursor == kCursorFirst)
        return count > 0 ? 0 : -1;
    if (cursor < 1 || unsigned(cursor) > count)
        return -1;
    return cursor - 1;
}

// The cursor of the element after `index`: its place, or 0 after the last.
int32_t CursorAfter(int64_t index, unsigned count)
{
    // The next element has index + 1, and its place counted from 1 is index + 2: after index 0 of
    // 3 the cursor is 2, after index 2 the list is done.
    return index + 1 < int64_t(count) ? int32_t(index + 2) : kCursorAfterLast;
}

// Element `index` of a group's children, as a group.
CAppParamGroup* GroupAt(CAppParamGroup& list, int64_t index)
{
    CAppParam* child = ItemTree::ChildAt(list, unsigned(index));
    // Null both when there is no such child and when the child is not a group, so callers need a
    // single test.
    return child ? child->GetGroup() : nullptr;
}

// Ends a walk by marking the cursor. The callers' early returns of 0 leave the cursor as it was
// instead. The cursor must not be null here.
int Fail(int32_t* cursor)
{
    *cursor = kCursorEnd;
    return 0;
}

// Null for an unknown topic as well as for one without a module list.
CAppParamGroup* ModuleListOf(CVemoSymbApp& app, const char* topic)
{
    CAppParamGroup* group = app.Tree().FindTopic(FromCaller(topic));
    return group ? ItemTree::ChildGroup(*group, key::kListModule) : nullptr;
}

// Calls the function with each child group of the group, in order, until
// it answers true; that child, or null.
template <typename Function> CAppParamGroup* FirstChildGroup(CAppParamGroup& group, Function function)
{
    CAppKeyPosition position = group.GetStartPosition();
    while (position) {
        // GetNextPtr moves the position on, so the loop ends by itself. Children that are not
        // groups are passed over.
        CAppParam* child = group.GetNextPtr(position);
        CAppParamGroup* childGroup = child ? child->GetGroup() : nullptr;
        if (childGroup && function(*childGroup))
            return childGroup;
    }
    return nullptr;
}

// The item of the topic whose display name is the name, module after
// module.
CAppParamGroup* FindItemOfTopic(CVemoSymbApp& app, const QString& topic, const QString& name)
{
    CAppParamGroup* group = app.Tree().FindTopic(topic);
    CAppParamGroup* modules = group ? ItemTree::ChildGroup(*group, key::kListModule) : nullptr;
    if (!modules)
        return nullptr;
    // The outer walk can only return the module it stopped at, so the item inside it is carried
    // out through this variable.
    CAppParamGroup* found = nullptr;
    FirstChildGroup(*modules, [&](CAppParamGroup& module) {
        CAppParamGroup* items = ItemTree::ChildGroup(module, key::kListItem);
        // Set anew for each module, to null where there is no item list, so it holds the hit of
        // the module that ended the walk. Names are compared exactly, with case, unlike the
        // patterns in BrowseItem.
        found = items ? FirstChildGroup(*items, [&](CAppParamGroup& item) { return item.GetName() == name; })
                      : nullptr;
        return found != nullptr;
    });
    return found;
}

enum class Candidate { Skip, Take, Stop };

// Whether the item is returned by a walk with these filters: skipped when
// its name does not match the pattern or its address has other type or
// rights; the walk stops at an address that does not check.
Candidate CheckCandidate(CVemoSymbApp& app, CAppParamGroup& item, uint32_t kind, const char* topic,
                         const QByteArray& pattern, uint16_t dataType, uint32_t accessMask)
{
    // An empty pattern lets every name through. Otherwise a name too long for the matcher's
    // working copy is skipped, not cut short. The name comes before the address, so an item with a
    // bad address stops the walk only if its name matches.
    if (!pattern.isEmpty()) {
        const QByteArray name = ToCaller(item.GetName());
        if (!iec::FitsWildcardCopy(std::string_view(name.constData(), size_t(name.size()))) ||
            !iec::MatchWildcard(std::string_view(pattern.constData(), size_t(pattern.size())),
                                std::string_view(name.constData(), size_t(name.size()))))
            return Candidate::Skip;
    }
    const QByteArray address = ToCaller(ItemTree::Text(item, key::kSyntaxe));
    // Filled by the validator just to learn the kind code, from which the table gives data type
    // and rights.
    IecItemRecord scratch{};
    PFN_nValidateItem validate = app.Validate();
    if (!validate || validate(kind, topic, address.constData(), &scratch) != 0)
        return Candidate::Stop;
    const auto type = FindItemType(iec::DecodeItemRecord(scratch).wKindCode);
    if (!type)
        return Candidate::Stop;
    // Data type 0 means no filter on the type.
    if (dataType != 0 && dataType != type->wDataType)
        return Candidate::Skip;
    // Every right asked for must be there: an item with mask 3 passes a request for 1, but an item
    // with mask 1 fails a request for 3, since 1 & 3 is 1. A request for 0 passes every item.
    return (type->dwAccessMask & accessMask) == accessMask ? Candidate::Take : Candidate::Skip;
}

} // namespace

// One call returns one topic and moves the cursor to the next. A finished cursor is turned away
// before the tree is built and stays unchanged.
int BrowseTopic(CVemoSymbApp& app, char* name, TopicBrowseValues* values, int32_t* cursor)
{
    if (!cursor || *cursor == kCursorAfterLast)
        return 0;
    app.BuildTreeIfNeeded();
    CAppParamGroup& topics = app.Tree().TopicList();
    const int64_t index = IndexOf(*cursor, topics.GetCount());
    CAppParamGroup* topic = index < 0 ? nullptr : GroupAt(topics, index);
    // Everything is checked before the first write, so a failing call changes nothing but the
    // cursor.
    if (!topic || !name || !values)
        return Fail(cursor);
    CopyName(topic->GetName(), name);
    values->nCard = ItemTree::Number(*topic, key::kCard);
    values->nChan = ItemTree::Number(*topic, key::kChan);
    values->nEquip = ItemTree::Number(*topic, key::kEquip);
    values->nRefreshPeriod = ItemTree::Number(*topic, key::kRefreshPeriod);
    *cursor = CursorAfter(index, topics.GetCount());
    return 1;
}

int BrowseModule(CVemoSymbApp& app, uint32_t kind, const char* topic, ModuleBrowseRecord* record,
                 int32_t* cursor)
{
    // A missing topic is refused here with the cursor untouched, whereas an unknown one ends the
    // walk below.
    if (!IsKind(kind) || !topic || !cursor || *cursor == kCursorAfterLast)
        return 0;
    app.BuildTreeIfNeeded();
    CAppParamGroup* modules = ModuleListOf(app, topic);
    if (!modules)
        return Fail(cursor);
    const int64_t index = IndexOf(*cursor, modules->GetCount());
    CAppParamGroup* module = index < 0 ? nullptr : GroupAt(*modules, index);
    // A missing record is noticed only after the lookup and therefore ends the walk, just like a
    // cursor past the list.
    if (!module || !record)
        return Fail(cursor);
    record->pszTagNameRoot = NewCallerText(ItemTree::Text(*module, key::kTagNameRoot));
    record->pszIDModule = NewCallerText(module->GetName());
    record->nInputSize = ItemTree::Number(*module, key::kInputSize);
    record->nOutputSize = ItemTree::Number(*module, key::kOutputSize);
    record->nOffsetInput = ItemTree::Number(*module, key::kOffsetInput);
    record->nOffsetOutput = ItemTree::Number(*module, key::kOffsetOutput);
    *cursor = CursorAfter(index, modules->GetCount());
    return 1;
}

int BrowseItemFromModule(CVemoSymbApp& app, uint32_t kind, const char* topic, const char* module, char* name,
                         int32_t* cursor)
{
    if (!IsKind(kind) || !cursor || *cursor == kCursorAfterLast)
        return 0;
    app.BuildTreeIfNeeded();
    // Goes down from topic to module to item list. Each step passes a null on, so the one test on
    // items covers a missing level anywhere.
    CAppParamGroup* modules = ModuleListOf(app, topic);
    CAppParamGroup* group = modules ? ItemTree::ChildGroup(*modules, FromCaller(module)) : nullptr;
    CAppParamGroup* items = group ? ItemTree::ChildGroup(*group, key::kListItem) : nullptr;
    if (!items)
        return Fail(cursor);
    const int64_t index = IndexOf(*cursor, items->GetCount());
    CAppParamGroup* item = index < 0 ? nullptr : GroupAt(*items, index);
    if (!item || !name)
        return Fail(cursor);
    CopyName(item->GetName(), name);
    *cursor = CursorAfter(index, items->GetCount());
    return 1;
}

// Walks the topic's flat list of item paths instead of going module by module, so one cursor
// covers the items of all its modules.
int BrowseItem(CVemoSymbApp& app, uint32_t kind, const char* topic, const char* pattern, uint32_t dataType,
               uint32_t accessMask, char* name, int32_t* cursor)
{
    // A null pattern is refused, but an empty one is valid and means every item.
    if (!IsKind(kind) || !pattern || !name || !cursor || *cursor == kCursorAfterLast)
        return 0;
    const QByteArray wanted(pattern);
    // The pattern is matched in a working copy of 32 bytes.
    if (!iec::FitsWildcardCopy(std::string_view(wanted.constData(), size_t(wanted.size()))))
        return 0;
    app.BuildTreeIfNeeded();
    CAppParamListKey* keys = app.Tree().FindKeyList(FromCaller(topic));
    if (!keys)
        return Fail(cursor);
    // The walk starts after the item a cursor names.
    int64_t start = 0;
    // Here the cursor counts the entries already passed and does not name the next one: a hit at
    // index 4 returns 5, and the next call starts at index 5. A cursor equal to the count is
    // therefore valid. It finds nothing left and ends the walk.
    if (*cursor != kCursorFirst) {
        if (*cursor < 1 || unsigned(*cursor) > keys->GetCount())
            return Fail(cursor);
        start = *cursor;
    }
    CAppStringPosition position = keys->GetStartPosition();
    // The list can only be stepped through, so each call moves again past the entries of the calls
    // before it.
    for (int64_t skipped = 0; skipped < start && position; ++skipped)
        keys->GetNext(position);
    // The index also rises for skipped entries and for paths that do not resolve. It must stay
    // equal to the place in the key list, or the next call would start at the wrong entry.
    for (int64_t index = start; position; ++index) {
        const QString path = keys->GetNext(position);
        CAppParamGroup* item = app.Tree().ResolveItem(path);
        if (!item)
            continue;
        // Only the low 16 bits of the data type are compared. The continue under Skip belongs to
        // the for loop, so the index still moves on.
        switch (CheckCandidate(app, *item, kind, topic, wanted, uint16_t(dataType), accessMask)) {
        case Candidate::Skip:
            continue;
        case Candidate::Stop:
            // Returns 0 without marking the cursor, so a walk stopped by a bad address differs
            // from one that reached the end.
            return 0;
        case Candidate::Take:
            CopyName(item->GetName(), name);
            *cursor = int32_t(index + 1);
            return 1;
        }
    }
    return Fail(cursor);
}

// Replaces the display name by the item's stored address, keeps the options and has the result
// checked. If item Motor has the address %IW3, Motor_MIN1 is checked as %IW3_MIN1.
int ValidateItem(CVemoSymbApp& app, uint32_t kindMask, const char* topic, const char* item,
                 IecItemRecord* record)
{
    if (!item || !record)
        return kItemNotFound;
    app.BuildTreeIfNeeded();
    const QString text = FromCaller(item);
    // The first underscore starts the suffix, which keeps that underscore so that it can be
    // appended to the address as it is.
    const qsizetype underscore = text.indexOf(u'_');
    const QString name = underscore < 0 ? text : text.left(underscore);
    const QString suffix = underscore < 0 ? QString() : text.mid(underscore);
    CAppParamGroup* found = FindItemOfTopic(app, FromCaller(topic), name);
    PFN_nValidateItem validate = app.Validate();
    // An unknown item and a validator that is not loaded give the same answer, and the record is
    // left untouched.
    if (!found || !validate)
        return kItemNotFound;
    const QByteArray combined = ToCaller(ItemTree::Text(*found, key::kSyntaxe) + suffix);
    // All of the validator's failure codes become one answer here. The record may then still hold
    // the fields decoded before the failure.
    return validate(kindMask, topic, combined.constData(), record) == 0 ? kItemValid : kItemInvalid;
}

} // namespace itembrowser
