#pragma once
// The names of a store's two files: folder, base name and, for a channel's
// store, its board and channel ("ConfTag1_0.Def", "ConfTag1_0.Bin"). The
// folder is the active configuration folder of the parameter access module,
// or the current folder when it cannot be read.

#include <QString>

namespace itemstore {

inline constexpr int kConfigFolderParam = 4;

// The configuration folder with its separator, or "./".
QString StoreFolder(int parameterId = kConfigFolderParam);
// The same, read by the 8-bit callers (the item browser) from parameter id
// 4 or 2.
QString StoreFolderAnsi(int parameterId);

QString StoreFileName(const QString& folder, const QString& base, int a, int b, const char* extension);
QString StoreFileName(const QString& folder, const QString& base, const char* extension);

inline constexpr char kRecordExtension[] = ".Bin";
inline constexpr char kDictionaryExtension[] = ".Def";

} // namespace itemstore
