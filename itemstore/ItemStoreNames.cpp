// Store file names and their folder.

#include "ItemStoreNames.h"

#include "NxSrcWin.h"
#include "TextCodec.h"

#include <array>

namespace itemstore {

namespace {

// Builds the paths of a store's files in two steps: first a folder that ends in a separator, then
// folder, base name and extension joined as they stand. Both folder readers pass the value they
// read through here, because the joining adds no separator of its own.
QString withSeparator(QString folder)
{
    if (!folder.endsWith(u'/'))
        folder += u'/';
    return folder;
}

const QString kCurrentFolder = QStringLiteral("./");

} // namespace

QString StoreFolder(int parameterId)
{
    // Zero-filled before the call; fromUtf16 below is given no length and reads up to the first
    // NUL.
    std::array<char16_t, NxSrcWinValueUnits> value{};
    std::array<char16_t, NxSrcWinErrorUnits> error{};
    if (!NxSrcWin_GetParam(parameterId, value.data(), error.data()))
        return kCurrentFolder;
    return withSeparator(QString::fromUtf16(value.data()));
}

QString StoreFolderAnsi(int parameterId)
{
    std::array<char, NxSrcWinValueUnits> value{};
    std::array<char, NxSrcWinErrorUnits> error{};
    if (!NxSrcWin_GetParam(parameterId, value.data(), error.data()))
        return kCurrentFolder;
    return withSeparator(QString::fromStdU16String(korvo::textcodec::decode(value.data())));
}

QString StoreFileName(const QString& folder, const QString& base, int a, int b, const char* extension)
{
    // Folder "./", base "ConfTag", 1, 0 and ".Def" give "./ConfTag1_0.Def".
    return folder + base + QString::number(a) + u'_' + QString::number(b) + QLatin1String(extension);
}

QString StoreFileName(const QString& folder, const QString& base, const char* extension)
{
    return folder + base + QLatin1String(extension);
}

} // namespace itemstore
