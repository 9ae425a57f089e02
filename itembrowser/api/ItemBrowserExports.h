#pragma once
// The functions the item browser library (libKORVO_ItemBrowser.so) exports
// by name, declared once for the library and for the programs that import
// them.
//
// Texts are NUL-terminated 8-bit strings in the system code page. A name
// copied into a caller's buffer takes at most kItemBrowserNameBytes bytes
// with its NUL. Browse cursors are held by the caller: -3 asks for the
// first element, any other nonzero value is a cursor an earlier call gave,
// 0 tells that the previous call gave the last element, -2 marks the end or
// a failure.

#include "IecSyntaxExports.h"

#include <cstdint>

inline constexpr int kItemBrowserNameBytes = 51;

// A topic's numbers, filled by bBrowseTopic.
struct TopicBrowseValues
{
    int32_t nCard;
    int32_t nChan;
    int32_t nEquip;
    int32_t nRefreshPeriod;
};

// A module, filled by bBrowseModule. The library allocates both texts with
// new[] and never frees them: they belong to the caller.
struct ModuleBrowseRecord
{
    char* pszTagNameRoot;
    char* pszIDModule;
    int32_t nInputSize;
    int32_t nOutputSize;
    int32_t nOffsetInput;
    int32_t nOffsetOutput;
};

extern "C" {

// The next topic of the current configuration: 1 with its name and numbers,
// else 0.
int bBrowseTopic(char* name, TopicBrowseValues* values, int32_t* cursor);
using PFN_bBrowseTopic = int (*)(char*, TopicBrowseValues*, int32_t*);

// The next module of a topic (kind 1 to 3): 1 with its record, else 0.
int bBrowseModule(uint32_t kind, const char* topic, ModuleBrowseRecord* record, int32_t* cursor);
using PFN_bBrowseModule = int (*)(uint32_t, const char*, ModuleBrowseRecord*, int32_t*);

// The next item of a module of a topic: 1 with its name, else 0.
int bBrowseItemFromModule(uint32_t kind, const char* topic, const char* module, char* name, int32_t* cursor);
using PFN_bBrowseItemFromModule = int (*)(uint32_t, const char*, const char*, char*, int32_t*);

// The next item of a topic whose name matches the pattern (empty for any)
// and whose address has the data type (0 for any) and every bit of the
// access mask: 1 with its name, else 0. An item whose address does not
// check ends the walk with 0 and the cursor as it was.
int bBrowseItem(uint32_t kind, const char* topic, const char* pattern, uint32_t dataType, uint32_t accessMask,
                char* name, int32_t* cursor);
using PFN_bBrowseItemOfTopic = int (*)(uint32_t, const char*, const char*, uint32_t, uint32_t, char*,
                                       int32_t*);

// Checks an item text (an item name, optionally followed by '_' and options)
// against the address of that item of the topic: 0 valid (the record
// filled), 1 invalid, 2 a missing argument or no such item.
int nValidateItem(uint32_t kindMask, const char* topic, const char* item, IecItemRecord* record);
using PFN_nValidateItemOfTopic = int (*)(uint32_t, const char*, const char*, IecItemRecord*);

// Lets the user choose an XML file and reads the names of its topics.
void LoadXMLForm();
using PFN_LoadXMLForm = void (*)();

// Writes the items form configTag.xml of the current configuration: nonzero
// on success, 0 on failure.
int bSaveXMLForm();
using PFN_bSaveXMLForm = int (*)();

} // extern "C"
