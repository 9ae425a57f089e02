/*
 * Checks the record that packs values of any bit width one after another into bytes and reads them
 * back. Each Do call handles the given number of bits at the current offset and moves the offset
 * on, so loading must repeat the widths and swaps of saving in the same order. A record built with
 * 0 saves and one built without an argument loads; SetModeLoad picks the direction and returns to
 * the first bit. Bits fill each byte from the lowest upwards.
 */
#include "CAppDataRecord.h"
#include "CAppException.h"
#include "CAppVariant.h"
#include "KelTestParams.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<unsigned char> dataOf(const CAppDataRecord& record)
{
    QByteArray bytes;
    record.GetData(bytes);
    return std::vector<unsigned char>(bytes.cbegin(), bytes.cend());
}

// Do takes the variant by reference because it also loads into it, so a number needs a local
// variant to be saved.
void put(CAppDataRecord& record, quint32 value, unsigned bits, int swap = 0)
{
    CAppVariant variant(value);
    record.Do(variant, bits, swap);
}

// Returns the whole message, prefix included, or an empty string when nothing was raised.
std::string failure(CAppDataRecord& record, quint32 value, unsigned bits)
{
    try {
        put(record, value, bits);
    } catch (const CAppException& error) {
        return error.GetMessageW().toStdString();
    }
    return std::string();
}

} // namespace

TEST(KelDataRecord, ValuesSharingAByteKeepEachOther)
{
    CAppDataRecord record(0);
    // The first value takes the low four bits and the second the high four, giving 0x5A.
    put(record, 0xA, 4);
    put(record, 0x5, 4);
    EXPECT_EQ(dataOf(record), (std::vector<unsigned char>{0x5A}));

    // A 12-bit value at bit 4 spans two bytes and leaves bits 0 to 3 alone.
    CAppDataRecord wide(0);
    wide.SetData(QByteArray("\x0F\xFF", 2));
    wide.SetModeLoad(0);
    wide.Shift(4);
    // The lowest digit 3 goes into the high half of the first byte, giving 0x3F, and the rest,
    // 0x12, fills the second.
    put(wide, 0x123, 12);
    EXPECT_EQ(dataOf(wide), (std::vector<unsigned char>{0x3F, 0x12}));
}

TEST(KelDataRecord, SwapReversesTheBytesOfTheValue)
{
    CAppDataRecord swapped(0);
    put(swapped, 0x1234, 16, 1);
    EXPECT_EQ(dataOf(swapped), (std::vector<unsigned char>{0x12, 0x34}));
    CAppDataRecord plain(0);
    put(plain, 0x1234, 16, 0);
    EXPECT_EQ(dataOf(plain), (std::vector<unsigned char>{0x34, 0x12}));

    EXPECT_EQ(CAppDataRecord::SwabData(0x123456, 24), 0x563412u);
    EXPECT_EQ(CAppDataRecord::SwabData(0x12345678, 32), 0x78563412u);
    EXPECT_EQ(CAppDataRecord::SwabData(0xAB, 8), 0xABu);
    // A width of 12 bits is not a whole number of bytes, so the value comes back unchanged.
    EXPECT_EQ(CAppDataRecord::SwabData(0x1234, 12), 0x1234u);
}

TEST(KelDataRecord, LoadsWhatWasSavedAtOddOffsets)
{
    CAppDataRecord saver(0);
    put(saver, 0x5, 3);
    put(saver, 0x1ABCD, 17, 0);
    put(saver, 0xBEEF, 16, 1);
    put(saver, 0x7FFFFFFF, 31);
    CAppDataRecord loader;
    QByteArray bytes;
    saver.GetData(bytes);
    loader.SetData(bytes);
    const struct
    {
        unsigned bits;
        int swap;
        quint32 expected;
    } fields[] = {{3, 0, 0x5}, {17, 0, 0x1ABCD}, {16, 1, 0xBEEF}, {31, 0, 0x7FFFFFFF}};
    for (const auto& field : fields) {
        CAppVariant value(quint16(0));
        loader.Do(value, field.bits, field.swap);
        EXPECT_EQ(value.GetType(), CAppVariant::VT_UI2);
        // The 16-bit variant keeps its type and so only the low half of wider fields: 0x1ABCD is
        // read as 0xABCD. The offset still moves by the full width, or the next field would be
        // wrong.
        EXPECT_EQ(static_cast<quint32>(value.RawUnsigned()), field.expected & 0xFFFF);
    }
    // A text variant takes the number as unsigned 32-bit.
    loader.SetModeLoad(1);
    CAppVariant text(QStringLiteral("x"));
    loader.Do(text, 3, 0);
    EXPECT_EQ(text.GetType(), CAppVariant::VT_UI4);
    EXPECT_EQ(text.RawUnsigned(), 5u);
    // A 64-bit variant keeps its type.
    loader.SetModeLoad(1);
    CAppVariant wide(quint64(0xFFFFFFFFFFull));
    loader.Do(wide, 3, 0);
    EXPECT_EQ(wide.GetType(), CAppVariant::VT_UI8);
    EXPECT_EQ(wide.RawUnsigned(), 5u);
}

TEST(KelDataRecord, SizeErrorsAndEmptyValues)
{
    CAppDataRecord record(0);
    // A number holds at most 32 bits, so a width of 40 is refused.
    EXPECT_EQ(failure(record, 1, 40), "Exception >Size Error");
    CAppDataRecord empty(0);
    put(empty, 0xFF, 0);
    EXPECT_EQ(empty.GetSize(), 0u);
    put(empty, 0x1, 1);
    EXPECT_EQ(dataOf(empty), (std::vector<unsigned char>{0x01})); // bit 0: the offset did not move

    CAppDataRecord shortData;
    shortData.SetData(QByteArray(1, '\0'));
    CAppVariant value(quint32(0));
    // One byte supplies eight bits, and the ninth is missing.
    EXPECT_THROW(shortData.Do(value, 9, 0), CAppException);

    QByteArray array("\x01\x02", 2);
    CAppDataRecord arraySaver(0);
    // 24 bits need three bytes and the array has two.
    EXPECT_THROW(arraySaver.Do(array, 24, 0), CAppException);
    arraySaver.SetModeLoad(0); // the failed value had moved the offset
    arraySaver.Shift(4);
    arraySaver.Do(array, 12, 0);
    // Read low byte first, the 12 bits are 0x201; moved up by four they become 0x2010, stored as
    // 0x10 and 0x20.
    EXPECT_EQ(dataOf(arraySaver), (std::vector<unsigned char>{0x10, 0x20}));
    CAppDataRecord arrayLoader;
    arrayLoader.SetData(QByteArray("\x10\x20", 2));
    arrayLoader.Shift(4);
    QByteArray loaded;
    arrayLoader.Do(loaded, 12, 0);
    EXPECT_EQ(loaded, QByteArray("\x01\x02", 2));

    char small[1];
    // The record holds two bytes, more than the buffer takes.
    EXPECT_THROW(arraySaver.GetData(small, 1), CAppException);
}

TEST(KelDataRecord, ParameterWithoutRawDataOnlyMovesTheOffset)
{
    KelCountingParam param;
    param.ModifyFlags(0, CAppParam::FLAG_NO_RAW_DATA);
    CAppDataRecord record(0);
    EXPECT_EQ(param.RawDataAnswer(&record, 8), 0);
    put(record, 0x3, 2);
    // The parameter wrote nothing but skipped eight bits, so the first byte is zero and the value
    // lands in the second.
    EXPECT_EQ(dataOf(record), (std::vector<unsigned char>{0x00, 0x03}));
}

TEST(KelDataRecord, CopyDataKeepsTheBitsAround)
{
    // Every destination and source offset in two bytes, against a bit-by-bit model.
    const unsigned char source[3] = {0xB5, 0x6C, 0xE3};
    for (unsigned d = 0; d < 8; ++d) {
        for (unsigned s = 0; s < 8; ++s) {
            for (unsigned n = 0; n <= 16; ++n) {
                // The pattern 0x55 alternates set and clear bits, so a stray write of either kind
                // shows. At most bit 22 is written, so the fourth byte must stay untouched.
                char destination[4] = {'\x55', '\x55', '\x55', '\x55'};
                CAppDataRecord::CopyData(destination, reinterpret_cast<const char*>(source), d, s, n);
                for (unsigned bit = 0; bit < 32; ++bit) {
                    bool expected = (0x55 >> (bit % 8)) & 1;
                    if (bit >= d && bit < d + n)
                        expected = (source[(bit - d + s) / 8] >> ((bit - d + s) % 8)) & 1;
                    const bool actual = (static_cast<unsigned char>(destination[bit / 8]) >> (bit % 8)) & 1;
                    ASSERT_EQ(actual, expected) << "d=" << d << " s=" << s << " n=" << n << " bit=" << bit;
                }
            }
        }
    }
}
