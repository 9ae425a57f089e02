#pragma once
// The three insertion options of the device library (the stored answer of
// the add-or-replace question and the two "do not ask again" boxes): kept
// in the display options while the library is loaded, and in section
// [Option] of option.ini in the library folder between runs.

#include <QString>

inline constexpr char16_t kStoreInsertKey[] = u"STORE_INSERT";
inline constexpr char16_t kDisplayAskInsertKey[] = u"DISPLAY_ASK_INSERT";
inline constexpr char16_t kDisplayNotInsertedKey[] = u"DISPLAY_NOT_INSERTED";

// option.ini of the device-library folder.
QString InsertOptionsFile();
// Reads the three keys into the display options; a missing key leaves the
// option as it is. Nothing without display options.
void LoadInsertOptions();
// Writes the three options into option.ini (DISPLAY_NOT_INSERTED,
// DISPLAY_ASK_INSERT, STORE_INSERT). Nothing without display options; a
// failed write is reported to the host.
void SaveInsertOptions();

// One option of the display options, or the default without it.
int GetInsertOption(const QString& key, int defaultValue = 0);
void SetInsertOption(const QString& key, int value);
