#pragma once
// The export of the items form: the item browser library, loaded for the one
// call from the program folder by its absolute path, writes configTag.xml.

#include <QString>

enum class ItemExportOutcome { LibraryMissing, ExportMissing, Failed, Done };

struct ItemExportResult
{
    ItemExportOutcome outcome;
    QString file; // the library's path
};

inline constexpr char kItemBrowserLibrary[] = "KORVO_ItemBrowser.dll";

ItemExportResult ExportItems(const QString& programFolder);
