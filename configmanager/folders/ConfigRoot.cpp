// The configuration root and the listing of configurations.

#include "ConfigRoot.h"

#include "ConfigManagerIds.h"
#include "NxSrcWin.h"

#include <QDir>

#include <algorithm>
#include <array>

namespace {

// Keeps one path string for the process, ending in a slash, or empty when the stored-data setting
// cannot be read. RebuildConfigRoot has to run first: until then ConfigFolderOf gives an empty
// string and ListConfigurations an empty list. Both listings go through entriesOf and so share one
// order.
QString g_root;

QStringList sortedAsListed(QStringList names)
{
    // The platform's file system listed a folder by upper-cased name.
    std::stable_sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        // "Plant" and "PLANT" are equal once upper-cased, so the case-sensitive compare settles
        // their order whatever order the directory gave.
        const int folded = QString::compare(a.toUpper(), b.toUpper(), Qt::CaseSensitive);
        return folded != 0 ? folded < 0 : QString::compare(a, b, Qt::CaseSensitive) < 0;
    });
    return names;
}

QStringList entriesOf(const QString& folder, QDir::Filters filters)
{
    // QDir takes an empty path as the current directory, which would otherwise be listed when
    // there is no root.
    if (folder.isEmpty())
        return {};
    return sortedAsListed(
        QDir(folder).entryList(filters | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Unsorted));
}

} // namespace

const QString& RebuildConfigRoot()
{
    std::array<char16_t, NxSrcWinValueUnits> storedData{};
    if (NxSrcWin_GetParam(cfgmgr::kParamStoredData, storedData.data(), static_cast<char16_t*>(nullptr)))
        g_root = NxSrcWin_ConfigFolder(QString::fromUtf16(storedData.data())) + u'/';
    else
        g_root.clear();
    return g_root;
}

const QString& ConfigRoot()
{
    return g_root;
}

QString ConfigFolderOf(const QString& name)
{
    if (g_root.isEmpty())
        return QString();
    QString parent = g_root;
    parent.chop(1);
    return NxSrcWin_ChildFolder(parent, name);
}

QStringList ListConfigurations()
{
    return entriesOf(g_root, QDir::Dirs);
}

QStringList ListFolderEntries(const QString& folder)
{
    return entriesOf(folder, QDir::Dirs | QDir::Files | QDir::System);
}
