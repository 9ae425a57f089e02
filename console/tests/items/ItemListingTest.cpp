// The item listing as the full item implementation writes it: the header,
// the image tables of the devices in the order of their numbers and the
// item details, pinned byte for byte; without a tree no tables; a listing
// that cannot be written is reported and leaves the one before.

#include "UseTagFixture.h"

#include "QtTextPrinters.h"
#include "TestSupport.h"

#include <QFile>

#include <clocale>
#include <string>

namespace {

using korvo::test::readFileBytes;

const QString kLongName = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRSTUVWX");

class ItemListing : public UseTagFixture
{
protected:
    void SetUp() override
    {
        // "%c" of the C locale: the date reads the same on every machine.
        const char* previous = std::setlocale(LC_TIME, nullptr);
        m_previousLocale = previous ? previous : "C";
        std::setlocale(LC_TIME, "C");
        items.SetTreeText([this](HTREEITEM item) { return tree.Text(item); });
    }
    void TearDown() override { std::setlocale(LC_TIME, m_previousLocale.c_str()); }

    // Device 5 (declared first) with one input module and no items; device
    // 2 with three modules: 12 input and 8 output bits, 56 input bits under
    // a name of 50 characters, 20 output bits; four items.
    void FillDevices(CUseTag& target)
    {
        ASSERT_EQ(target.LoadItems(), 1);
        target.DeclareDevice(tree.AddLibraryItem("Valve [5]"), 5, -1, 1, 7);
        target.DeclareModule("Valve body", 8, "V", 16, 0);
        target.EndDeclaration();

        target.DeclareDevice(tree.AddLibraryItem("Pump [2]"), 2, -1, 1, 7);
        target.DeclareModule("Head", 8, "H", 12, 8);
        Insert(target, "LAMP", SingleItem(kBitOutput, 5), "H");
        target.DeclareModule(kLongName, 8, "L", 56, 0);
        Insert(target, "WORD", SingleItem(kWordInput, 8), "L");
        ST_ITEM_DESC level = SingleItem(kByteInput, 0);
        level.Props().dwFlags = kItemFormatSet | kItemDeadbandSet | kItemLowerSet | kItemUpperSet;
        level.Props().dwFormat = kFormatSigned;
        level.Props().fDeadband = 1.5f;
        level.Props().lower.lValue = -5;
        level.Props().upper.lValue = 100;
        Insert(target, "LEVEL", level, "L");
        ST_ITEM_DESC flow = SingleItem(kRealInput, 24);
        flow.Props().dwFlags = kItemFormatSet | kItemScalingSet | kItemConstantSet;
        flow.Props().dwFormat = kFormatUnsigned;
        flow.Props().scaling.fValue = 2.5f;
        flow.Props().constant.fValue = 0.25f;
        Insert(target, "FLOW", flow, "L");
        target.DeclareModule("Outputs", 8, "O", 0, 20);
        target.EndDeclaration();

        for (const auto& device : devices.Devices()) {
            device->strName = device->nEquip == 2 ? QStringLiteral("PUMP") : QStringLiteral("VALVE");
            device->nRefreshPeriod = device->nEquip == 2 ? 350 : 200;
        }
    }
    void Insert(CUseTag& target, const QString& name, const ST_ITEM_DESC& item, const QString& key)
    {
        ASSERT_EQ(target.InsertItem(name, &item, key), 0) << name.toStdString();
    }
    // The listing's bytes as the text they hold, two bytes a character,
    // low byte first; a stray byte shows as a question mark at the end.
    QString Listed() const
    {
        const std::vector<unsigned char> bytes =
            readFileBytes((Folder() + "/item configuration.lst").toStdString());
        QString text;
        for (size_t index = 0; index + 1 < bytes.size(); index += 2)
            text.append(QChar(char16_t(bytes[index] | bytes[index + 1] << 8)));
        if (bytes.size() % 2)
            text.append(u'?');
        return text;
    }

    std::string m_previousLocale;
};

const QString kFrame = "+" + QString(63, u'-') + "+\r\n";
const QString kBlank = "|" + QString(63, u' ') + "|\r\n";
const QString kHeader = kFrame + kBlank +
                        "| Item configuration listing                                    |\r\n" + kBlank +
                        kFrame +
                        "| COMPANY = Halvorn Industries, a Division of Zintrel\r\n"
                        "| DATE    = Tue Mar  5 14:07:09 2024\r\n"
                        "| VERSION = 3.1 SERVICE PACK = 2\r\n" +
                        kFrame;
const QString kDevice = "\r\n" + QString(64, u'-') + "\r\n";
const QString kRule = "\r\n       " + QString(57, u'-');
const QString kTotals = "\r\n" + QString(64, u'-') + "\r\n\r\n" + QString(65, u'=') + "\r\n" +
                        "Total Input         = 11  Byte(s)\r\n"
                        "Total Output        = 4  Byte(s)\r\n" +
                        QString(65, u'=') + "\r\n";
// A row of an image table: the name cut to 43 and filled to 44 characters,
// the offset and the size right-aligned in three.
QString Row(const QString& name, int offset, int size)
{
    return "\r\n       " + name.left(43).leftJustified(44) +
           QStringLiteral("%1    %2").arg(offset, 3).arg(size, 3);
}
const QString kTables = kDevice + "Pump [2]" + kRule + "\r\n" +
                        "       Input  =    9 byte(s)                      Offset  Size" + kRule +
                        Row("Head", 0, 2) + Row(kLongName, 2, 7) + kRule + "\r\n" +
                        "\r\n       Output =    4 byte(s)                      Offset  Size" + kRule +
                        Row("Head", 0, 1) + Row("Outputs", 1, 3) + "\r\n" + kDevice + "Valve [5]" + kRule +
                        "\r\n" + "       Input  =    2 byte(s)                      Offset  Size" + kRule +
                        Row("Valve body", 0, 2) + kRule + "\r\n" + "\r\n" + kTotals;
// Items of a module stay in the order of their data types.
const QString kDetails = "\r\n  <Equipment 2 >\r\n"
                         "    TOPIC NAME     = PUMP\r\n"
                         "    REFRESH PERIOD = 350\r\n"
                         "\r\n    <ITEM NAME = LAMP >\r\n"
                         "      SYNTAX          = \r\n"
                         "      OFFSET / MODULE = 0\r\n"
                         "      BIT IN THE BYTE = 5\r\n"
                         "      DATA TYPE       = Output bit\r\n"
                         "\r\n    <ITEM NAME = LEVEL >\r\n"
                         "      SYNTAX          = \r\n"
                         "      OFFSET / MODULE = 0\r\n"
                         "      DATA TYPE       = Input byte\r\n"
                         "      FORMAT          = Signed\r\n"
                         "      DEADBAND        = 1.5"
                         "      MIN. = -5   MAX. = 100"
                         "\r\n    <ITEM NAME = WORD >\r\n"
                         "      SYNTAX          = \r\n"
                         "      OFFSET / MODULE = 1\r\n"
                         "      DATA TYPE       = Input word\r\n"
                         "      FORMAT          = Default\r\n"
                         "      DEADBAND        = 0"
                         "\r\n    <ITEM NAME = FLOW >\r\n"
                         "      SYNTAX          = \r\n"
                         "      OFFSET / MODULE = 3\r\n"
                         "      DATA TYPE       = Input real\r\n"
                         "      FORMAT          = Unsigned\r\n"
                         "      DEADBAND        = 0"
                         "   SCALING COEFFICIENT = 2.5   CONSTANT = 0.25\r\n"
                         "\r\n  <Equipment 5 >\r\n"
                         "    TOPIC NAME     = VALVE\r\n"
                         "    REFRESH PERIOD = 200\r\n";

TEST_F(ItemListing, SavingItemsWritesTheListingByteForByte)
{
    FillDevices(items);
    ASSERT_EQ(items.SaveItems(), 1);
    EXPECT_EQ(Listed(), kHeader + kTables + kDetails);
    EXPECT_TRUE(host.boxes.isEmpty());
}

TEST_F(ItemListing, WithoutATreeTheListingHasNoImageTables)
{
    CUseTag untreed(host, devices, 1, 0);
    untreed.SetTreeCtrl(nullptr);
    FillDevices(untreed);
    untreed.WriteListing();
    EXPECT_EQ(Listed(), kHeader + kDetails);
}

TEST_F(ItemListing, AListingThatCannotBeWrittenIsReportedAndLeavesTheOneBefore)
{
    FillDevices(items);
    items.WriteListing();
    const QString before = Listed();
    ASSERT_FALSE(before.isEmpty());

    host.configDir = Folder() + "/missing";
    devices.Devices().front()->strName = QStringLiteral("CHANGED");
    items.WriteListing();
    ASSERT_EQ(host.boxes.size(), 1);
    EXPECT_EQ(host.boxes.front(), "LOGGER File Error : Listing File closed");
    EXPECT_EQ(Listed(), before);
}

} // namespace
