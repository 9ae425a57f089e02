#pragma once
// What the browse and validate exports do, over a started application
// object whose tree is built by the first of them. Cursors: -3 asks for the
// first element; the cursors this code gives are the 1-based place of an
// element in its list; 0 tells that the previous call gave the last one;
// -2 marks the end or a failure.

#include "ItemBrowserExports.h"

#include <cstdint>

namespace itembrowser {

class CVemoSymbApp;

inline constexpr int32_t kCursorFirst = -3;
inline constexpr int32_t kCursorEnd = -2;
inline constexpr int32_t kCursorAfterLast = 0;

int BrowseTopic(CVemoSymbApp& app, char* name, TopicBrowseValues* values, int32_t* cursor);
int BrowseModule(CVemoSymbApp& app, uint32_t kind, const char* topic, ModuleBrowseRecord* record,
                 int32_t* cursor);
int BrowseItemFromModule(CVemoSymbApp& app, uint32_t kind, const char* topic, const char* module, char* name,
                         int32_t* cursor);
int BrowseItem(CVemoSymbApp& app, uint32_t kind, const char* topic, const char* pattern, uint32_t dataType,
               uint32_t accessMask, char* name, int32_t* cursor);
int ValidateItem(CVemoSymbApp& app, uint32_t kindMask, const char* topic, const char* item,
                 IecItemRecord* record);

// Results of ValidateItem.
inline constexpr int kItemValid = 0;
inline constexpr int kItemInvalid = 1;
inline constexpr int kItemNotFound = 2;

} // namespace itembrowser
