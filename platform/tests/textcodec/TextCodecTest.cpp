// The 8-bit code pages: what the platform made of every byte and character.

#include "TextCodec.h"

#include <gtest/gtest.h>

namespace korvo::textcodec {
namespace {

TEST(PlatformTextCodec, Windows1252RoundTripsAccentedText)
{
    std::string bytes = "Pr\xFC"
                        "fstand \x80";
    std::u16string text = decode(bytes, CodePage::Windows1252);
    EXPECT_EQ(text, u"Prüfstand €");
    EXPECT_EQ(encode(text, CodePage::Windows1252), bytes);
}

TEST(PlatformTextCodec, Windows1252UndefinedBytesBecomeTheirControlCharacters)
{
    std::u16string text = decode("A\x81\x8D\x8F\x90\x9D"
                                 "B",
                                 CodePage::Windows1252);
    EXPECT_EQ(text, std::u16string(u"A\u0081\u008D\u008F\u0090\u009DB"));
    EXPECT_EQ(encode(text, CodePage::Windows1252), "A\x81\x8D\x8F\x90\x9D"
                                                   "B");
}

TEST(PlatformTextCodec, CharactersOutsideTheCodePageBecomeQuestionMarks)
{
    bool lossless = true;
    EXPECT_EQ(encode(u"a日本😀b", CodePage::Windows1252, &lossless), "a???b");
    EXPECT_FALSE(lossless);
    encode(u"plain", CodePage::Windows1252, &lossless);
    EXPECT_TRUE(lossless);
}

TEST(PlatformTextCodec, Japanese932RoundTripsAndAccountsForEveryByte)
{
    std::string bytes = "\x93\xFA\x96\x7B"
                        "A";
    EXPECT_EQ(decode(bytes, CodePage::Japanese932), u"日本A");
    EXPECT_EQ(encode(u"日本A", CodePage::Japanese932), bytes);
    // A lead byte at the end has lost its trail byte.
    EXPECT_EQ(decode("A\x93", CodePage::Japanese932), u"A\uFFFD");
}

TEST(PlatformTextCodec, Utf16LittleEndianBytesRoundTripUnitByUnit)
{
    // 'A', U+00FC, U+20AC and a surrogate pair, each unit low byte first.
    const std::u16string text = u"A\u00FC\u20AC\U0001F600";
    const std::string bytes("A\0\xFC\0\xAC\x20\x3D\xD8\x00\xDE", 10);
    EXPECT_EQ(utf16LittleEndian(text), bytes);
    EXPECT_EQ(fromUtf16LittleEndian(bytes), text);
    // An odd last byte is no unit; a lone surrogate stays a unit.
    EXPECT_EQ(fromUtf16LittleEndian(bytes + 'x'), text);
    EXPECT_EQ(fromUtf16LittleEndian(std::string("\x3D\xD8", 2)), std::u16string(1, char16_t{0xD83D}));
    EXPECT_EQ(fromUtf16LittleEndian("x"), u"");
    EXPECT_EQ(fromUtf16LittleEndian(""), u"");
}

TEST(PlatformTextCodec, AnsiCodePageIsWindows1252UntilSwitched)
{
    EXPECT_EQ(ansiCodePage(), CodePage::Windows1252);
    setAnsiCodePage(CodePage::Japanese932);
    EXPECT_EQ(decode("\x93\xFA"), u"日");
    setAnsiCodePage(CodePage::Windows1252);
    EXPECT_EQ(decode("\xFC"), u"ü");
}

} // namespace
} // namespace korvo::textcodec
