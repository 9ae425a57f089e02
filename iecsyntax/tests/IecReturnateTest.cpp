// Rebuilding item texts from records that no check made: the forms it does
// not know and the records it cannot write.

#include "IecItemRecord.h"
#include "IecReturnate.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace {

using iec::IecItemFields;

// Encodes the fields directly, with no validator in between, so a test can hand ReturnateItem
// combinations that no item text produces. The buffer starts zeroed, so text becomes an empty
// string, not stray bytes, when a call refuses before writing.
int Rebuild(const IecItemFields& fields, std::string& text)
{
    IecItemRecord record;
    iec::EncodeItemRecord(fields, record);
    std::array<char, kIecReturnateTextBytes> buffer{};
    const int result = iec::ReturnateItem(buffer.data(), &record);
    text = buffer.data();
    return result;
}

TEST(IecReturnate, RecordsItCannotWriteAreRefused)
{
    IecItemFields word;
    word.dwNumberCount = 1;
    word.wKindCode = 0x1006;
    word.dwFirstNumber = 8;
    std::string text;
    // The unchanged record rebuilds, so each refusal in the table comes from the fields its row
    // changes.
    EXPECT_EQ(Rebuild(word, text), 0);
    EXPECT_EQ(text, "%IW8");

    // Result 2 means that kind code and number count together name no form; result 1 means that
    // the form is known but a value has no text. The last two rows differ only in option bit 0x01:
    // without it the format value 7 is not looked at.
    struct Case
    {
        const char* what;
        uint32_t numberCount;
        uint16_t kind;
        uint32_t options;
        uint32_t format;
        int result;
    } cases[] = {
        {"an unknown kind code", 1, 0x4242, 0, 0, 2},
        {"a kind code with another number count", 2, 0x1006, 0, 0, 2},
        {"a number count no form has", 3, 0x1006, 0, 0, 2},
        {"a format value that is no letter", 1, 0x1006, 0x01, 7, 1},
        {"a format value without its flag", 1, 0x1006, 0, 7, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        IecItemFields fields = word;
        fields.dwNumberCount = c.numberCount;
        fields.wKindCode = c.kind;
        fields.dwOptions = c.options;
        fields.dwFormat = c.format;
        EXPECT_EQ(Rebuild(fields, text), c.result);
    }
}

TEST(IecReturnate, MissingArgumentsAreRefused)
{
    IecItemRecord record{};
    std::array<char, kIecReturnateTextBytes> buffer{};
    EXPECT_EQ(iec::ReturnateItem(nullptr, &record), 2);
    EXPECT_EQ(iec::ReturnateItem(buffer.data(), nullptr), 2);
}

TEST(IecReturnate, TheDeadbandIsAlwaysAFloatAndOtherValuesFollowTheFloatFlag)
{
    IecItemFields fields;
    fields.dwNumberCount = 1;
    fields.wKindCode = 0x1006;
    fields.dwFirstNumber = 2;
    // The float flag is not set here, so MIN is written as an unsigned integer. 4000000000 lies
    // above the signed 32-bit maximum of 2147483647 and would come out negative if it were written
    // as signed.
    fields.dwOptions = iec::kOptionMin | iec::kOptionDeadband;
    fields.dwMin = 4000000000u;
    fields.fDeadband = 1.0f / 3.0f;
    std::string text;
    ASSERT_EQ(Rebuild(fields, text), 0);
    EXPECT_EQ(text, "%IW2_MIN4000000000_D0.333333");

    fields.dwFloat = 1;
    // With the flag set, the same field holds the bits of a float. Six significant digits turn
    // 1234567 into 1.23457e+06, while the deadband text stays as it was.
    fields.dwMin = iec::FloatBits(1234567.0f);
    ASSERT_EQ(Rebuild(fields, text), 0);
    EXPECT_EQ(text, "%IW2_MIN1.23457e+06_D0.333333");
}

} // namespace
