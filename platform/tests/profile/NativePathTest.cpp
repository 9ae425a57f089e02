// Composed paths made native, and the one join of a folder and a file name.

#include "NativePath.h"

#include <gtest/gtest.h>

namespace {

using korvo::platform::folderWithSeparator;
using korvo::platform::joinPath;

TEST(NativePath, FolderAndNameAreJoinedWithExactlyOneSeparator)
{
    struct Case
    {
        const char* folder;
        const char* name;
        const char* joined;
    };
    // The separators where folder and name meet, slash or backslash and however many, shrink to
    // one slash. The rest of the name stays as written: "/opt/korvo" with "\help\EtherNetIP.pdf"
    // loses the leading backslash but keeps the inner one. An empty folder adds no separator and
    // still strips the name's leading one, so the result stays relative, while an empty name gives
    // the folder with its closing slash.
    const Case cases[] = {
        // A folder setting is written with or without its closing separator.
        {"/opt/korvo", "KORVO_schDescription.xdr", "/opt/korvo/KORVO_schDescription.xdr"},
        {"/opt/korvo/", "KORVO_schDescription.xdr", "/opt/korvo/KORVO_schDescription.xdr"},
        {"/opt/korvo//", "/ini", "/opt/korvo/ini"},
        {"/opt/korvo\\", "xml/KORVO_Protocol.dll/", "/opt/korvo/xml/KORVO_Protocol.dll/"},
        {"/opt/korvo", "\\help\\EtherNetIP.pdf", "/opt/korvo/help\\EtherNetIP.pdf"},
        {"/", "ini", "/ini"},
        {"//", "ini", "/ini"},
        {"", "ini", "ini"},
        {"", "/ini", "ini"},
        {"/data", "", "/data/"},
        {"relative", "name", "relative/name"},
    };
    for (const Case& check : cases) {
        EXPECT_EQ(joinPath(QString::fromUtf8(check.folder), QString::fromUtf8(check.name)),
                  QString::fromUtf8(check.joined))
            << check.folder << " + " << check.name;
    }
    // An empty folder must not become "/", or a relative name joined to it would point at the
    // root.
    EXPECT_EQ(folderWithSeparator(QString()), QString());
    EXPECT_EQ(folderWithSeparator(QStringLiteral("/data")), "/data/");
    EXPECT_EQ(folderWithSeparator(QStringLiteral("/data/")), "/data/");
}

TEST(NativePath, BackslashesBecomeSlashesAndTheLastComponentIsFound)
{
    // Unlike the join, this converts the backslashes in the whole path, the closing one included.
    EXPECT_EQ(korvo::platform::toNativePath(QStringLiteral("a\\b/c\\")), "a/b/c/");
    EXPECT_EQ(korvo::platform::lastPathComponent(QStringLiteral("a\\b/c.eds")), "c.eds");
    EXPECT_EQ(korvo::platform::lastPathComponent(QStringLiteral("c.eds")), "c.eds");
}

} // namespace
