#pragma once
// Small singly linked lists (LST) whose nodes come from a node table sized
// once.

#include <cstdint>

struct LstNode;
struct LstTable;

struct LstList
{
    LstNode* first = nullptr;
};

LstTable* LST_CreateTable(uint32_t count);
void LST_DeleteTable(LstTable* table);
// Takes the first free node, stores the data and appends the node at the
// end of the list; false when no node is free.
bool LST_Add(LstTable* table, LstList* list, void* data);
// Unlinks the node holding this data and frees it; false when the data is
// not in the list (which stays unchanged).
bool LST_Remove(LstTable* table, LstList* list, void* data);
LstNode* LST_First(const LstList* list);
LstNode* LST_Next(const LstNode* node);
void* LST_Data(const LstNode* node);
uint32_t LST_FreeCount(const LstTable* table);
