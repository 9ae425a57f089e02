#pragma once
// Doubly linked lists of the stack ("AtList"), each with an optional pool of
// free elements in the same block. Callers hold user-data pointers; the
// node links sit in front of each element's data.

#include <cstdint>

struct AtList;

// A list with count elements of dataSize bytes in its free pool; count 0
// makes a list without a pool, which links elements taken from another
// list's pool. Null when the allocation fails.
AtList* bAtListCreate(uint32_t count, uint32_t dataSize);
// Takes an element from the free pool (false when empty).
bool bAtListAlloc(AtList* list, void** data);
// Returns an unlinked element to the free pool (false for a list without
// pool or an element still linked).
bool bAtListFree(AtList* list, void* data);
// Appends an unlinked element at the end (false when it is linked).
bool bAtListEndPush(AtList* list, void* data);
// Unlinks and hands back the first element (false when empty).
bool bAtListPop(AtList* list, void** data);
// Unlinks a linked element (false when it is not linked).
bool bAtListDelete(AtList* list, void* data);
// The first element for which predicate(element data, userData) has bit 0
// set (false when none).
using AtListPredicate = uint32_t (*)(const void* elementData, const void* userData);
bool bAtListSearch(AtList* list, const void* userData, AtListPredicate predicate, void** data);
// Frees a list that owns its pool (false otherwise, the list staying).
bool bAtListErase(AtList* list);
// Frees the head of a list created without a pool.
bool AtListRelease(AtList* list);
// The first linked element and the one after an element (null at the end).
void* AtListFirst(AtList* list);
void* AtListNext(AtList* list, void* data);

struct AtListCounts
{
    uint32_t linked;
    uint32_t free;
    uint32_t elements;
    uint32_t dataSize;
};

bool AtListGetCounts(AtList* list, AtListCounts& counts);
