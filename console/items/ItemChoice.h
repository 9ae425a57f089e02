#pragma once
// Which item implementation a channel document uses: the registry store's
// value "FullItems" below the system key's SYSTEM key, 1 for the full one;
// missing or any other value keeps the empty one.

#include <QString>

inline constexpr char16_t kFullItemsValue[] = u"FullItems";

bool IsFullItemsChosen();
