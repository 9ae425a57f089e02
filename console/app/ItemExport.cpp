// Calling the item browser's export.

#include "ItemExport.h"

#include "CAccessDLLBase.h"
#include "ItemBrowserExports.h"

#include <QFileInfo>
#include <QLibrary>

// Loads the item browser library for a single call of its export and reports how far that got,
// naming the bare library file when no path could be formed.
ItemExportResult ExportItems(const QString& programFolder)
{
    const QString path = CAccessDLLBase::LibraryPath(programFolder, QLatin1String(kItemBrowserLibrary));
    QLibrary library(path);
    if (path.isEmpty() || !QFileInfo(path).isFile() || !library.load())
        return {ItemExportOutcome::LibraryMissing,
                path.isEmpty() ? QLatin1String(kItemBrowserLibrary) : path};
    auto save = reinterpret_cast<PFN_bSaveXMLForm>(library.resolve("bSaveXMLForm"));
    ItemExportResult result{ItemExportOutcome::ExportMissing, path};
    if (save)
        result.outcome = save() ? ItemExportOutcome::Done : ItemExportOutcome::Failed;
    // The address in save is valid only while the library is loaded, so the call comes first.
    library.unload();
    return result;
}
