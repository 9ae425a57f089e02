// Conversion of composed paths to this file system's form, and their join.

#include "NativePath.h"

namespace korvo::platform {

QString toNativePath(const QString& path)
{
    QString native = path;
    native.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return native;
}

namespace {

bool isPathSeparator(QChar character)
{
    return character == u'/' || character == u'\\';
}

} // namespace

// Strips the separators at the seam from both sides, then puts in one '/'. Folder "C:\data\" and
// name "\a.ini" give "C:\data/a.ini": other backslashes stay. The root "/" shrinks to nothing and
// gets its separator back, so "/" and "a" give "/a".
QString joinPath(const QString& folder, const QString& name)
{
    qsizetype start = 0;
    while (start < name.size() && isPathSeparator(name.at(start)))
        ++start;
    const QString tail = name.mid(start);
    if (folder.isEmpty())
        return tail;
    qsizetype end = folder.size();
    while (end > 0 && isPathSeparator(folder.at(end - 1)))
        --end;
    return folder.left(end) + u'/' + tail;
}

QString folderWithSeparator(const QString& folder)
{
    return folder.isEmpty() ? QString() : joinPath(folder, QString());
}

// A path that ends in a separator gives an empty text.
QString lastPathComponent(const QString& path)
{
    qsizetype cut = std::max(path.lastIndexOf(QLatin1Char('\\')), path.lastIndexOf(QLatin1Char('/')));
    return cut < 0 ? path : path.mid(cut + 1);
}

} // namespace korvo::platform
