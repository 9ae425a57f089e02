// AtList nodes: {next, previous} in front of the data; the list head is the
// anchor of a ring, so an element is linked exactly when its links are set.

#include "AtList.h"

#include <cstddef>
#include <cstdlib>
#include <new>

namespace {

// Keeps caller data in doubly linked rings whose links sit in a header just before each data
// block, so linking allocates nothing. A list created with a count owns one block of elements,
// which start in its free ring; Alloc takes one out, push and pop move it through the linked ring,
// and Free returns it. A list created with count 0 has no elements of its own and links those
// allocated from other lists. There is no locking here, so callers must serialise access to every
// list an element passes through.
constexpr uint32_t kOwnsPool = 0x1;
constexpr uint32_t kCreatedEmpty = 0x2;
constexpr uint32_t kDataAlignment = alignof(std::max_align_t);

struct AtNode
{
    AtNode* next;
    AtNode* previous;
    AtNode* ring; // anchor of the ring the node is in, null when unlinked
};

// Rounded up so that the data behind the header is aligned for any standard type: with 8-byte
// pointers and 16-byte alignment, 24 becomes 32.
constexpr size_t kHeaderSize = (sizeof(AtNode) + kDataAlignment - 1) / kDataAlignment * kDataAlignment;

AtNode* NodeOf(void* data)
{
    return reinterpret_cast<AtNode*>(static_cast<unsigned char*>(data) - kHeaderSize);
}

void* DataOf(AtNode* node)
{
    return reinterpret_cast<unsigned char*>(node) + kHeaderSize;
}

bool IsLinked(const AtNode* node)
{
    return node->ring != nullptr;
}

} // namespace

struct AtList
{
    AtNode anchor;   // linked elements: anchor.next is the first
    AtNode freeRing; // elements of the pool that are free
    uint32_t flags = 0;
    uint32_t linked = 0;
    uint32_t free = 0;
    uint32_t elements = 0;
    uint32_t dataSize = 0;
    unsigned char* block = nullptr;
};

namespace {

// Appends at the tail, because the anchor's previous is the last node. In an empty ring that is
// the anchor itself, so no special case is needed.
void LinkBefore(AtNode* anchor, AtNode* node)
{
    node->ring = anchor;
    node->next = anchor;
    node->previous = anchor->previous;
    anchor->previous->next = node;
    anchor->previous = node;
}

// Leaves the counts alone; each caller lowers the one of the ring it took the node from.
void Unlink(AtNode* node)
{
    node->previous->next = node->next;
    node->next->previous = node->previous;
    node->next = nullptr;
    node->previous = nullptr;
    node->ring = nullptr;
}

// True when the node is one of the pool elements of this list.
bool InPool(const AtList* list, const AtNode* node)
{
    if (list->block == nullptr)
        return false;
    const size_t stride = kHeaderSize + list->dataSize;
    const auto* byte = reinterpret_cast<const unsigned char*>(node);
    const unsigned char* start = list->block;
    // The range is checked first, so the subtraction below cannot go negative. With a stride of
    // 64, offsets 0 and 64 are elements and 96 is not.
    if (byte < start || byte >= start + stride * list->elements)
        return false;
    return static_cast<size_t>(byte - start) % stride == 0;
}

} // namespace

AtList* bAtListCreate(uint32_t count, uint32_t dataSize)
{
    auto* list = new (std::nothrow) AtList;
    if (list == nullptr)
        return nullptr;
    // An empty ring is an anchor pointing at itself. Nodes keep the anchor's address, so an AtList
    // must never be copied or moved.
    list->anchor = AtNode{&list->anchor, &list->anchor, nullptr};
    list->freeRing = AtNode{&list->freeRing, &list->freeRing, nullptr};
    // Rounding keeps every header in the block aligned: with 16-byte alignment, a size of 20
    // becomes 32, and the counts report 32.
    list->dataSize = static_cast<uint32_t>((dataSize + kDataAlignment - 1) / kDataAlignment * kDataAlignment);
    if (count == 0) {
        list->flags = kCreatedEmpty;
        return list;
    }
    const size_t stride = kHeaderSize + list->dataSize;
    list->block = static_cast<unsigned char*>(
        ::operator new(stride* count, std::align_val_t(kDataAlignment), std::nothrow));
    if (list->block == nullptr) {
        delete list;
        return nullptr;
    }
    list->flags = kOwnsPool;
    list->elements = count;
    for (uint32_t i = 0; i < count; ++i) {
        auto* node = reinterpret_cast<AtNode*>(list->block + stride * i);
        LinkBefore(&list->freeRing, node);
        ++list->free;
    }
    return list;
}

bool bAtListAlloc(AtList* list, void** data)
{
    if (list == nullptr || data == nullptr || list->free == 0)
        return false;
    // Takes the element that has been free longest, as freed ones join the tail. Its data is not
    // cleared.
    AtNode* node = list->freeRing.next;
    Unlink(node);
    --list->free;
    *data = DataOf(node);
    return true;
}

bool bAtListFree(AtList* list, void* data)
{
    if (list == nullptr || data == nullptr || (list->flags & kOwnsPool) == 0)
        return false;
    AtNode* node = NodeOf(data);
    // A set ring means the element is already free or still in some list, so a double free is
    // refused and a linked element must be removed first.
    if (!InPool(list, node) || IsLinked(node))
        return false;
    LinkBefore(&list->freeRing, node);
    ++list->free;
    return true;
}

bool bAtListEndPush(AtList* list, void* data)
{
    if (list == nullptr || data == nullptr)
        return false;
    // The header is read before any check, so data must come from bAtListAlloc. The element may
    // belong to another list's pool.
    AtNode* node = NodeOf(data);
    if (IsLinked(node))
        return false;
    LinkBefore(&list->anchor, node);
    ++list->linked;
    return true;
}

bool bAtListPop(AtList* list, void** data)
{
    if (list == nullptr || data == nullptr || list->linked == 0)
        return false;
    AtNode* node = list->anchor.next;
    Unlink(node);
    --list->linked;
    *data = DataOf(node);
    return true;
}

bool bAtListDelete(AtList* list, void* data)
{
    if (list == nullptr || data == nullptr)
        return false;
    AtNode* node = NodeOf(data);
    // Refuses elements that are unlinked, free or in another list, which keeps the linked count
    // right.
    if (node->ring != &list->anchor)
        return false;
    Unlink(node);
    --list->linked;
    return true;
}

bool bAtListSearch(AtList* list, const void* userData, AtListPredicate predicate, void** data)
{
    if (list == nullptr || predicate == nullptr || data == nullptr)
        return false;
    for (AtNode* node = list->anchor.next; node != &list->anchor; node = node->next) {
        // Only the lowest bit of the result counts, so 2 is no match. The predicate must not
        // unlink the node, as its next link is read afterwards.
        if (predicate(DataOf(node), userData) & 1u) {
            *data = DataOf(node);
            return true;
        }
    }
    return false;
}

bool bAtListErase(AtList* list)
{
    // Elements of this pool that are linked in other lists must be taken out first, since the
    // whole block goes.
    if (list == nullptr || (list->flags & kOwnsPool) == 0)
        return false;
    ::operator delete(list->block, std::align_val_t(kDataAlignment));
    delete list;
    return true;
}

bool AtListRelease(AtList* list)
{
    if (list == nullptr || (list->flags & kOwnsPool) != 0)
        return false;
    // Elements still linked keep pointing at the deleted anchor, so empty the list first.
    delete list;
    return true;
}

void* AtListFirst(AtList* list)
{
    if (list == nullptr || list->linked == 0)
        return nullptr;
    return DataOf(list->anchor.next);
}

void* AtListNext(AtList* list, void* data)
{
    if (list == nullptr || data == nullptr)
        return nullptr;
    AtNode* node = NodeOf(data);
    // An element already removed gives null, so fetch the next one before deleting the current one
    // during a walk.
    if (node->ring != &list->anchor || node->next == &list->anchor)
        return nullptr;
    return DataOf(node->next);
}

bool AtListGetCounts(AtList* list, AtListCounts& counts)
{
    if (list == nullptr)
        return false;
    counts = AtListCounts{list->linked, list->free, list->elements, list->dataSize};
    return true;
}
