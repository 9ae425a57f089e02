// The shared library as its callers load it: by absolute path, its four
// functions resolved by name, and nothing else in its dynamic symbols.

#include "IecItemRecord.h"
#include "IecSyntaxExports.h"

#include "TestSupport.h"

#include <QLibrary>
#include <QString>

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace {

// The build supplies the directory as a string literal, which the compiler joins with the file
// name.
const QString kLibrary = QStringLiteral(KORVO_BIN_DIR "/libKORVO_IecSyntax.so");

TEST(IecSyntaxLibrary, TheFourExportsAnswerAsTheLibraryDoes)
{
    QLibrary library(kLibrary);
    ASSERT_TRUE(library.load()) << library.errorString().toStdString();
    // Resolving yields an untyped address, and nothing checks the cast against the real signature,
    // so the PFN types must stay in step with the exports. The assertion on all four comes before
    // the first call because calling a null pointer would crash the test program.
    auto validate = reinterpret_cast<PFN_nValidateItem>(library.resolve("nValidateItem"));
    auto privateValidate =
        reinterpret_cast<PFN_nPrivateValidateItem>(library.resolve("nPrivateValidateItem"));
    auto returnate = reinterpret_cast<PFN_nReturnateItem>(library.resolve("nReturnateItem"));
    auto browse = reinterpret_cast<PFN_bBrowseItem>(library.resolve("bBrowseItem"));
    ASSERT_TRUE(validate && privateValidate && returnate && browse);

    IecItemRecord record{};
    IecItemRecord other{};
    EXPECT_EQ(validate(3, "any topic", "%QX3_MIN1", &record), 0);
    EXPECT_EQ(privateValidate(3, nullptr, "%QX3_MIN1", &other), 0);
    // Compares all 50 bytes of the records, zero bytes included, since the strings are built from
    // ranges and do not end at a zero. A topic and a null topic must give the same record.
    EXPECT_EQ(std::string(record.abyData, record.abyData + 50),
              std::string(other.abyData, other.abyData + 50));
    EXPECT_EQ(validate(3, nullptr, "%QW5_S_S", &record), 1);
    EXPECT_EQ(validate(3, nullptr, "%QX3_MIN1", nullptr), 2);

    // Fills the record again, because the refused text above was checked into the same record.
    EXPECT_EQ(validate(3, nullptr, "%QX3_MIN1", &record), 0);
    std::array<char, kIecReturnateTextBytes> text{};
    EXPECT_EQ(returnate(7, 9, text.data(), &record), 0);
    // The X of a bit address is not kept: %QX3 comes back as %Q3.
    EXPECT_STREQ(text.data(), "%Q3_MIN1");

    // The cursor is both input and output: -3 goes in and 17 comes back. The lower-case q in the
    // filter still finds the upper-case %QF*.
    int32_t cursor = -3;
    std::array<char, kIecPatternBytes> pattern{};
    EXPECT_EQ(browse(3, nullptr, "%q?*", 0x1008, 0, pattern.data(), &cursor), 1);
    EXPECT_STREQ(pattern.data(), "%QF*");
    EXPECT_EQ(cursor, 17);
    // Comes last, because the resolved pointers must not be called once the library is unloaded.
    library.unload();
}

TEST(IecSyntaxLibrary, ItsDynamicSymbolsAreExactlyItsExports)
{
    if (!korvo::test::haveProgram("nm"))
        GTEST_SKIP() << "nm is not installed (package binutils)";
    // The vectors are compared in order and in full, so one additional exported symbol fails the
    // test as surely as a missing one.
    EXPECT_EQ(
        korvo::test::definedDynamicSymbols(kLibrary.toStdString()),
        (std::vector<std::string>{"bBrowseItem", "nPrivateValidateItem", "nReturnateItem", "nValidateItem"}));
}

} // namespace
