// Tree snapshots and small file helpers.

#include "ConfigTestTree.h"

#include "PrivateProfile.h"
#include "SettingsSandbox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <filesystem>

namespace korvo::test {

// Maps each path relative to the folder to its content or a marker, so two trees can be compared
// as a whole. A missing folder gives an empty map, just like an empty one.
TreeSnapshot snapshotTree(const QString& folder)
{
    TreeSnapshot tree;
    const std::filesystem::path root(QFile::encodeName(folder).toStdString());
    if (!std::filesystem::exists(root))
        return tree;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        const std::string relative = std::filesystem::relative(entry.path(), root).string();
        // Links are tested first because is_directory() follows them and would report a linked
        // folder as a real one.
        if (entry.is_symlink())
            tree[relative] = "<link> " + std::filesystem::read_symlink(entry.path()).string();
        else if (entry.is_directory())
            tree[relative] = "<folder>";
        else
            tree[relative] = readTestFile(QString::fromStdString(entry.path().string())).toStdString();
    }
    return tree;
}

// Creates missing parent folders and replaces old content. A failed open goes unreported.
void writeTestFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes);
}

// A file that cannot be opened looks the same as an empty one.
QByteArray readTestFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString storedConfigPath(const SettingsSandbox& settings)
{
    return korvo::profile::readProfileString(settings.configPathIni(), QStringLiteral("SYSTEM"),
                                             QStringLiteral("ConfigPath"), QString());
}

} // namespace korvo::test
