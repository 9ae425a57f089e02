// The build installs every shipped file unchanged where the programs read it,
// and no shipped file holds a password.

#include "ShippedFiles.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QRegularExpression>

namespace korvo::shipped {
namespace {

// Every file below a folder, by name relative to it.
QStringList filesBelow(const QString& folder)
{
    // Hidden files are listed too, and the names are sorted so that the order does not depend on
    // the file system. A folder that does not exist gives an empty list rather than an error.
    QStringList names;
    QDir root(folder);
    QDirIterator files(folder, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot,
                       QDirIterator::Subdirectories);
    while (files.hasNext())
        names.append(root.relativeFilePath(files.next()));
    names.sort();
    return names;
}

std::string bytesOf(const QString& path)
{
    return korvo::test::readFileText(path.toStdString());
}

// Source folders of the shipped files and where the build puts them.
struct ShippedFolder
{
    const char* source; // below resources/
    // A function and not a string, so the folder is asked for while the test runs and not while
    // the table is being initialised.
    QString (*installed)();
};

QString programXmlFolder()
{
    return programFolder() + QStringLiteral("/xml");
}

// KORVO_Protocol.dll is a folder here, below the programs' xml folder; a walk through
// programXmlFolder() therefore reaches these files as well.
QString shippedInstallProtocolXmlFolder()
{
    return programFolder() + QStringLiteral("/xml/KORVO_Protocol.dll");
}

QString iniFolder()
{
    return programFolder() + QStringLiteral("/ini");
}

// Two sources may share one target, as both program folders and both stored-data folders do. The
// comparison can therefore only go from source to installed copy; an extra file in a target is no
// failure.
const ShippedFolder kShippedFolders[] = {
    {"KORVO_Console/xml", programXmlFolder},
    {"KORVO_Console/stored-data", installedSeedFolder},
    {"KORVO_Console/program", programFolder},
    {"KORVO_Protocol/program", programFolder},
    {"KORVO_Protocol/xml", shippedInstallProtocolXmlFolder},
    {"KORVO_Protocol/ini", iniFolder},
    {"KORVO_Protocol/stored-data", installedSeedFolder},
};

TEST(ShippedInstall, EveryShippedFileIsInstalledUnchanged)
{
    for (const ShippedFolder& folder : kShippedFolders) {
        QString source = resourcesFolder() + QLatin1Char('/') + QString::fromUtf8(folder.source);
        QStringList names = filesBelow(source);
        // Without this check a missing or renamed source folder would pass, as the loop below
        // would have nothing to compare.
        EXPECT_FALSE(names.isEmpty()) << folder.source;
        for (const QString& name : names) {
            QString installed = folder.installed() + QLatin1Char('/') + name;
            // A missing copy ends the test at once, while a copy that differs is noted and the
            // remaining files are still compared.
            ASSERT_TRUE(QFileInfo::exists(installed))
                << name.toStdString() << " is not listed for installation";
            EXPECT_EQ(bytesOf(installed), bytesOf(source + QLatin1Char('/') + name)) << name.toStdString();
        }
    }
}

// Finds "password" or "passwd" anywhere in a name, in either case, but "pwd" only as the whole
// name: FTP_Password matches, pwd_count does not.
bool namesASecret(const QString& name)
{
    static const QRegularExpression secret(QStringLiteral("passw(or)?d|^pwd$"),
                                           QRegularExpression::CaseInsensitiveOption);
    return secret.match(name).hasMatch();
}

// The password values found in an XML file: attributes and elements named
// like a password that hold text.
QStringList xmlSecrets(const QString& path)
{
    QStringList found;
    XmlFile file(path);
    if (!file.isLoaded())
        return found;
    // The axis starts at the root element itself, so its own attributes and text are examined too.
    for (xmlNode* element : file.select(QStringLiteral("descendant-or-self::*"))) {
        for (const auto& [name, value] : attributesOf(element)) {
            // What is reported is the place, such as FTP@Password, and not the value, so a
            // password found does not end up in the test's output.
            if (namesASecret(name) && !value.isEmpty())
                found.append(nameOf(element) + QLatin1Char('@') + name);
        }
        // The text of nested elements counts as well, and text of white space alone does not.
        if (namesASecret(nameOf(element)) && !textOf(element).trimmed().isEmpty())
            found.append(nameOf(element));
    }
    return found;
}

// The password values of an ini file: keys named like a password with a value.
QStringList iniSecrets(const QString& path)
{
    QStringList found;
    // The key may not contain "=", ";" or "[", so a line that starts with ";" or a section header
    // gives no entry. After the "=" something other than white space must follow: "Password =
    // secret" yields the key "Password" without its trailing space, "Password=" yields nothing.
    static const QRegularExpression entry(QStringLiteral("^\\s*([^=;\\[]+?)\\s*=\\s*(\\S.*)$"));
    for (const QString& line : QString::fromStdString(bytesOf(path)).split(QLatin1Char('\n'))) {
        QRegularExpressionMatch match = entry.match(line);
        if (match.hasMatch() && namesASecret(match.captured(1)))
            found.append(match.captured(1));
    }
    return found;
}

// The suffix is compared in lower case, so b.XML is read as XML. Any suffix not named here gives
// an empty list.
QStringList secretsIn(const QString& path)
{
    QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("ini"))
        return iniSecrets(path);
    if (suffix == QLatin1String("xml") || suffix == QLatin1String("xsd") || suffix == QLatin1String("xdr"))
        return xmlSecrets(path);
    return {};
}

TEST(ShippedInstall, NoShippedFileHoldsAPassword)
{
    QStringList folders = {resourcesFolder(), programXmlFolder(), installedSeedFolder()};
    int examined = 0;
    for (const QString& folder : folders) {
        for (const QString& name : filesBelow(folder)) {
            QString path = folder + QLatin1Char('/') + name;
            EXPECT_TRUE(secretsIn(path).isEmpty())
                << path.toStdString() << ": " << secretsIn(path).join(u' ').toStdString();
            ++examined;
        }
    }
    // Guards against a pass in which the three folders held no files at all.
    EXPECT_GT(examined, 0);
}

// Shows that the search can find something; if it could not, the test above would pass whatever
// the files held. The samples cover an attribute, an element's text, spaces around "=", the short
// key and an upper-case suffix.
TEST(ShippedInstall, PasswordValuesAreFound)
{
    korvo::test::ScopedTempDir dir;
    const std::pair<const char*, const char*> samples[] = {
        {"a.xml", "<R><FTP Password=\"secret\"/></R>"},
        {"b.XML", "<R><FTP><PASSWORD>secret</PASSWORD></FTP></R>"},
        {"c.ini", "[FTP]\nUser=me\nPassword = secret\n"},
        {"d.ini", "[FTP]\npwd=secret\n"},
    };
    for (const auto& [name, text] : samples) {
        korvo::test::writeFileText(dir / name, text);
        EXPECT_FALSE(secretsIn(QString::fromStdString((dir / name).string())).isEmpty()) << name;
    }
    korvo::test::writeFileText(dir / "e.xml", "<R><FTP Password=\"\"/><PASSWORD/></R>");
    EXPECT_TRUE(secretsIn(QString::fromStdString((dir / "e.xml").string())).isEmpty());
}

} // namespace
} // namespace korvo::shipped
