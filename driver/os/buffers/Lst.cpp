// LST node tables and lists.

#include "Lst.h"

#include "../Trace.h"

#include <new>
#include <vector>

// Hands out nodes from a fixed table to lists, several of which may share one table. LST_Add
// claims a free node and links it at the end, LST_Remove unlinks it and makes it free again. Lists
// hold pointers into the table, so it has to outlive their use, and nothing here takes a lock.
struct LstNode
{
    uint16_t wFree = 1;
    LstNode* next = nullptr;
    void* data = nullptr;
};

struct LstTable
{
    // Sized once in LST_CreateTable; growing it later could move the nodes and break the links
    // into it.
    std::vector<LstNode> nodes;
};

LstTable* LST_CreateTable(uint32_t count)
{
    if (TRACE_Enabled(kTraceLevelDetail))
        TRACE_Detail(" - LIST : Allocate List Node Table (%u)", count);
    auto* table = new (std::nothrow) LstTable;
    if (table == nullptr)
        return nullptr;
    try {
        table->nodes.resize(count);
    } catch (...) {
        delete table;
        return nullptr;
    }
    return table;
}

void LST_DeleteTable(LstTable* table)
{
    delete table;
}

bool LST_Add(LstTable* table, LstList* list, void* data)
{
    if (table == nullptr || list == nullptr)
        return false;
    for (LstNode& node : table->nodes) {
        if (!node.wFree)
            continue;
        node.wFree = 0;
        node.data = data;
        node.next = nullptr;
        // Walks the links rather than the nodes, so an empty list needs no case of its own.
        LstNode** link = &list->first;
        while (*link != nullptr)
            link = &(*link)->next;
        *link = &node;
        return true;
    }
    return false;
}

// Only the first match goes: A, B, A becomes B, A.
bool LST_Remove(LstTable* table, LstList* list, void* data)
{
    if (table == nullptr || list == nullptr)
        return false;
    if (TRACE_Enabled(kTraceLevelDetail))
        TRACE_Detail("LST_Remove - (0x%lX)", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(data)));
    for (LstNode** link = &list->first; *link != nullptr; link = &(*link)->next) {
        LstNode* node = *link;
        if (node->data != data)
            continue;
        *link = node->next;
        node->wFree = 1;
        // Cuts the way onward: a caller walking the list has to fetch LST_Next before removing the
        // node.
        node->next = nullptr;
        node->data = nullptr;
        return true;
    }
    return false;
}

LstNode* LST_First(const LstList* list)
{
    return list != nullptr ? list->first : nullptr;
}

LstNode* LST_Next(const LstNode* node)
{
    return node != nullptr ? node->next : nullptr;
}

void* LST_Data(const LstNode* node)
{
    return node != nullptr ? node->data : nullptr;
}

uint32_t LST_FreeCount(const LstTable* table)
{
    uint32_t count = 0;
    if (table != nullptr)
        for (const LstNode& node : table->nodes)
            count += node.wFree ? 1 : 0;
    return count;
}
