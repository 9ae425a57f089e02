#pragma once
// Folders and files of the configuration manager's tests: writing files,
// taking a snapshot of a whole tree to prove it unchanged, reading back the
// stored active configuration.

#include <QByteArray>
#include <QString>

#include <map>
#include <string>

namespace korvo::test {

class SettingsSandbox;

// Every entry below folder: relative path -> its bytes ("<folder>" for a
// folder, "<link> target" for a symbolic link).
using TreeSnapshot = std::map<std::string, std::string>;
TreeSnapshot snapshotTree(const QString& folder);

// Writes a file, making its folders.
void writeTestFile(const QString& path, const QByteArray& bytes);
QByteArray readTestFile(const QString& path);

// ConfigPath as configpath.ini holds it (empty when missing).
QString storedConfigPath(const SettingsSandbox& settings);

} // namespace korvo::test
