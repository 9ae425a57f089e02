// The status texts of the diagnostic record: the three pieces around the
// heading, both state-word tables, the direction that wins, the extended
// statuses under general status 0x01, and the record's display formats.

#include "DiagRecord.h"
#include "DiagStatusText.h"

#include "BaseHostMessages.h"

#include "QtTextPrinters.h"

#include <gtest/gtest.h>

#include <span>
#include <stdexcept>

namespace {

using namespace Qt::StringLiterals;

// Checks the status text in two layers. The describe functions for connections and local slaves
// run over tables of state, general and extended status; BuildDiagStatusText then gets whole
// records, made here, to see which state word and which table it picks. Expected texts are joined
// from heading and complement by whole, and values gives the fallback that quotes the numbers. The
// last two tests cover the title chosen for an extended status and the formatting of single record
// fields.
DiagRecordBytes recordOf(quint16 input, quint16 output, quint8 general, quint16 extended)
{
    DiagRecordBytes record{};
    // Words lie low byte first: an extended status of 0x0100 puts 0 at byte 180 and 1 at byte 181.
    // The general status is the single byte 178, and the rest of the record stays zero.
    record[22] = quint8(input);
    record[23] = quint8(input >> 8);
    record[24] = quint8(output);
    record[25] = quint8(output >> 8);
    record[178] = general;
    record[180] = quint8(extended);
    record[181] = quint8(extended >> 8);
    return record;
}

// Takes the two fixed pieces from the message table, so a text changed there would pass here
// unnoticed; the first test pins both to literal strings.
QString whole(const QString& heading, const QString& complement)
{
    return ProtocolString(11548) + heading + ProtocolString(11549) + complement;
}

// Only the digits are put in upper case, without padding, and the 0x stays small: 0x3A, 1 and 0
// give "Status 0x3A General Status 0x1. Extended Status 0x0".
QString values(unsigned state, unsigned general, unsigned extended)
{
    return QStringLiteral("Status 0x%1 General Status 0x%2. Extended Status 0x%3")
        .arg(QString::number(state, 16).toUpper(), QString::number(general, 16).toUpper(),
             QString::number(extended, 16).toUpper());
}

TEST(DiagStatusText, ThePiecesAreTheTablesTexts)
{
    EXPECT_EQ(ProtocolString(11548), u"Status. General Description: ");
    EXPECT_EQ(ProtocolString(11549), u"\r\nComplementary Information: ");
    // A record of zeros reads as OK; with general status 1 the same zero state words read as Bad
    // Status.
    EXPECT_EQ(BuildDiagStatusText(DiagRecordBytes{}, false),
              whole(u"OK"_s, u"The IO data are correctly exchanged"_s));
    EXPECT_EQ(BuildDiagStatusText(recordOf(0, 0, 0x01, 0x0100), false),
              whole(u"Bad Status"_s, values(0, 1, 0x100)));
}

TEST(DiagStatusText, ConnectionStateWords)
{
    struct Case
    {
        quint16 state;
        quint8 g;
        quint16 e;
        const char16_t* heading;
        QString complement;
    };
    // The state picks the heading and the two status codes the complement; a pair without a text
    // of its own falls back to the numbers. Under 0x44, for example, 0xD0 with 1 or 2 has a text
    // and 0xD0 with 3 has none. In state 0x41 the heading depends on the general status too: 0x01,
    // 0x09, 0x0C and 0x10 give the long one about the Forward Open response, 0xFB and 0x05 the
    // short one.
    const Case cases[] = {
        {0x21, 0xFB, 0xFB0B, u"Time-Out", u"Timeout detected on consumption"_s},
        {0x21, 0x01, 0x0100, u"Time-Out", values(0x21, 1, 0x100)},
        {0x35, 0, 0, u"Idle", u"A IDLE notification is received"_s},
        {0x35, 0, 1, u"Idle", values(0x35, 0, 1)},
        {0x36, 0, 0, u"Connection established",
         u"The connection is established, but the IO data are not consumed yet"_s},
        {0x36, 0, 5, u"Connection established", values(0x36, 0, 5)},
        {0x36, 0xFB, 0xFB08, u"Connection established", u"Impossible to start the production"_s},
        {0x36, 0xFB, 0xFB09, u"Connection established", u"Impossible to start the consumption"_s},
        {0x36, 0xFB, 0xFB0A, u"Connection established", u"Not enough resources to manage the connection"_s},
        {0x36, 0xFB, 0xFB0C, u"Connection established", values(0x36, 0xFB, 0xFB0C)},
        {0x36, 0x02, 0, u"Connection established", values(0x36, 2, 0)},
        {0x3A, 0xFE, 0x68, u"TCP Error", u"Error (0x68) on TCP connection"_s},
        {0x3A, 0x01, 0, u"TCP Error", values(0x3A, 1, 0)},
        {0x41, 0x01, 0x0400, u"Not connected (CIP). Forward Open response contains an error.",
         u"Extended status 0x400. Vendor specific"_s},
        {0x41, 0x01, 0xFE00, u"Not connected (CIP). Forward Open response contains an error.",
         values(0x41, 1, 0xFE00)},
        {0x41, 0x01, 0x0010, u"Not connected (CIP). Forward Open response contains an error.",
         u"Obsolete CIP Error."_s},
        {0x41, 0x0C, 3, u"Not connected (CIP). Forward Open response contains an error.",
         KelFormat(ProtocolString(11744), 3u)},
        {0x41, 0x09, 12, u"Not connected (CIP). Forward Open response contains an error.",
         KelFormat(ProtocolString(11743), 12u)},
        {0x41, 0x10, 2, u"Not connected (CIP). Forward Open response contains an error.",
         KelFormat(ProtocolString(11745), 2u)},
        {0x41, 0xFB, 0xFB01, u"Not connected (CIP).", u"Timeout for Fw_Open response"_s},
        {0x41, 0xFB, 0xFB05, u"Not connected (CIP).", u"Asking port number different than 2222"_s},
        {0x41, 0xFB, 0xFB07, u"Not connected (CIP).", u"Optimization error / Unknown MAC address"_s},
        {0x41, 0xFB, 0xFB08, u"Not connected (CIP).", values(0x41, 0xFB, 0xFB08)},
        {0x41, 0x05, 0, u"Not connected (CIP).", values(0x41, 5, 0)},
        {0x44, 0xD0, 1, u"Connection establishing", u"Connection is not yet opening"_s},
        {0x44, 0xD0, 2, u"Connection establishing", u"Connection open is pending"_s},
        {0x44, 0xD0, 3, u"Connection establishing", values(0x44, 0xD0, 3)},
        {0x44, 0x01, 1, u"Connection establishing", values(0x44, 1, 1)},
        {0x46, 0xFD, 0x65, u"Not connected (Session)", u"Error in Encapsulation Layer (0x65)"_s},
        {0x46, 0, 0, u"Not connected (Session)", values(0x46, 0, 0)},
        {0x4D, 0x01, 7, u"Scanner stopped", u"Connection closed"_s},
        {0x99, 0, 0, u"Unknown Status", values(0x99, 0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        // Starts with text in it to show that the function replaces the string and does not
        // append.
        QString text = u"before"_s;
        DescribeConnectionStatus(c.state, c.g, c.e, text);
        EXPECT_EQ(text, whole(QString::fromUtf16(c.heading), c.complement)) << c.g << " " << c.e;
    }
}

TEST(DiagStatusText, LocalSlaveStateWords)
{
    struct Case
    {
        quint16 state;
        quint8 g;
        quint16 e;
        const char16_t* heading;
        QString complement;
    };
    // The same codes mean other things here: 0x21 is a time-out in the connection table but no
    // connection for a local slave, and 0x41 is unknown. The 0x6F row expects 0x6f, because this
    // text writes its hex digits small while the fallback writes them large.
    const Case cases[] = {
        {0x21, 0x02, 0, u"No connection", u"No more resource to handle the connections"_s},
        {0x21, 0x20, 0, u"No connection", u"Connections refused by bad format or params"_s},
        {0x21, 0xFB, 0xFB01, u"No connection", u"Connection in timeout"_s},
        {0x21, 0xFB, 0xFB07, u"No connection", u"Optimization error / Unknown MAC address"_s},
        {0x21, 0xFB, 0xFB0B, u"No connection", u"Timeout on consumption"_s},
        {0x21, 0xFB, 0xFB0C, u"No connection", u"Connection closed by a forward close"_s},
        {0x21, 0xFB, 0xFB0E, u"No connection", u"Module in STOP"_s},
        {0x21, 0xFB, 0xFB02, u"No connection", values(0x21, 0xFB, 0xFB02)},
        {0x21, 0xFD, 0x64, u"No connection", u"Error (0x64) from Encapsulation layer"_s},
        {0x21, 0xFE, 0x6F, u"No connection", u"Error (0x6f) on TCP connection"_s},
        {0x21, 0x01, 0, u"No connection", values(0x21, 1, 0)},
        {0x35, 0, 0, u"Idle", u"A notification of IDLE is received"_s},
        {0x35, 1, 0, u"Idle", values(0x35, 1, 0)},
        {0x36, 0, 0, u"Connection in progress",
         u"The connection is in progress, but the IO data are not consumed yet."_s},
        {0x36, 0, 2, u"Connection in progress", values(0x36, 0, 2)},
        {0x41, 0, 0, u"Unknown Status", values(0x41, 0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        QString text;
        DescribeLocalSlaveStatus(c.state, c.g, c.e, text);
        EXPECT_EQ(text, whole(QString::fromUtf16(c.heading), c.complement)) << c.g << " " << c.e;
    }
}

TEST(DiagStatusText, TheOutputDirectionWinsAndTheTablesFollowThePageMode)
{
    QString output;
    // The expected text comes from the describe function itself, so only the choice is tested:
    // output word 0x36 beats input word 0x21, and the input word counts when the output word is
    // zero.
    DescribeConnectionStatus(0x36, 0, 0, output);
    EXPECT_EQ(BuildDiagStatusText(recordOf(0x21, 0x36, 0, 0), false), output);
    QString input;
    DescribeConnectionStatus(0x21, 0, 0, input);
    EXPECT_EQ(BuildDiagStatusText(recordOf(0x21, 0, 0, 0), false), input);
    // The flag picks the table: state 0x21 reads as No connection with true and as Time-Out with
    // false.
    EXPECT_TRUE(BuildDiagStatusText(recordOf(0x21, 0, 0, 0), true).contains(u"No connection"));
    EXPECT_TRUE(BuildDiagStatusText(recordOf(0x21, 0, 0, 0), false).contains(u"Time-Out"));
}

TEST(DiagStatusText, EveryExtendedStatusHasItsTitle)
{
    // Both ends belong to the range. The fields have 32 bits because the step past 0xFFFF must not
    // wrap to 0; with a 16-bit counter the loop over the last range would never end.
    struct Range
    {
        quint32 first;
        quint32 last;
        unsigned id;
    };
    // 11696 serves gaps between codes with a title of their own, such as 0x0104 and 0x0105 after
    // 0x0103 with its 11697. Id 0 from 0xFD00 on means no title, which is why 0xFE00 falls back to
    // the numbers in the connection table above.
    const Range ranges[] = {
        {0x0000, 0x00FF, 11694}, {0x0100, 0x0100, 11695}, {0x0101, 0x0102, 11696}, {0x0103, 0x0103, 11697},
        {0x0104, 0x0105, 11696}, {0x0106, 0x0106, 11698}, {0x0107, 0x0107, 11699}, {0x0108, 0x0108, 11700},
        {0x0109, 0x0109, 11701}, {0x010A, 0x010F, 11696}, {0x0110, 0x0110, 11702}, {0x0111, 0x0111, 11703},
        {0x0112, 0x0112, 11696}, {0x0113, 0x0113, 11704}, {0x0114, 0x0114, 11705}, {0x0115, 0x0115, 11706},
        {0x0116, 0x0116, 11707}, {0x0117, 0x0117, 11708}, {0x0118, 0x0118, 11709}, {0x0119, 0x0119, 11710},
        {0x011A, 0x011A, 11711}, {0x011B, 0x011B, 11712}, {0x011C, 0x0202, 11696}, {0x0203, 0x0203, 11713},
        {0x0204, 0x0204, 11714}, {0x0205, 0x0205, 11715}, {0x0206, 0x0206, 11716}, {0x0207, 0x0207, 11717},
        {0x0208, 0x0300, 11696}, {0x0301, 0x0301, 11718}, {0x0302, 0x0302, 11719}, {0x0303, 0x0303, 11720},
        {0x0304, 0x0304, 11721}, {0x0305, 0x0305, 11722}, {0x0306, 0x0306, 11723}, {0x0307, 0x0310, 11696},
        {0x0311, 0x0311, 11724}, {0x0312, 0x0312, 11725}, {0x0313, 0x0314, 11696}, {0x0315, 0x0315, 11726},
        {0x0316, 0x0316, 11727}, {0x0317, 0x0317, 11728}, {0x0318, 0x0318, 11729}, {0x0319, 0x0319, 11730},
        {0x031A, 0x031A, 11731}, {0x031B, 0x031B, 11732}, {0x031C, 0x031C, 11733}, {0x031D, 0x031D, 11734},
        {0x031E, 0x031E, 11735}, {0x031F, 0x031F, 11736}, {0x0320, 0x07FF, 11737}, {0x0800, 0x0800, 11738},
        {0x0801, 0x080F, 11696}, {0x0810, 0x0810, 11739}, {0x0811, 0x0811, 11740}, {0x0812, 0x0812, 11696},
        {0x0813, 0x0813, 11741}, {0x0814, 0xFCFF, 11696}, {0xFD00, 0xFFFF, 0},
    };
    quint32 next = 0;
    for (const Range& range : ranges) {
        // A start equal to the end of the previous range plus one rules out gaps and overlaps. The
        // check after the loop, for 0x10000, shows that 0xFFFF was reached too.
        ASSERT_EQ(range.first, next) << "the table covers every code once";
        for (quint32 e = range.first; e <= range.last; ++e)
            ASSERT_EQ(ExtendedStatusTextId(quint16(e)), range.id) << std::hex << e;
        next = range.last + 1;
    }
    EXPECT_EQ(next, 0x10000u);
    // Runs past 11741, the highest id in the ranges, since 11743, 11744 and 11745 belong to
    // general statuses 0x09, 0x0C and 0x10.
    for (unsigned id = 11694; id <= 11745; ++id)
        EXPECT_FALSE(ProtocolString(id).isEmpty()) << id;
    EXPECT_TRUE(
        ProtocolString(11736).startsWith(u"NO MORE USER CONFIGURABLE LINK CONSUMER RESOURCESAVAILABLE"));
    EXPECT_TRUE(ProtocolString(11743).startsWith(u"ERROR IN DATA SEGMENT"));
    EXPECT_TRUE(ProtocolString(11744).startsWith(u"OBJECT STATE ERROR"));
    EXPECT_TRUE(ProtocolString(11745).startsWith(u"DEVICE STATE ERROR"));
}

TEST(DiagRecord, FieldsAreFormattedAsTheListShowsThem)
{
    DiagRecordBytes record{};
    // The address is stored low byte first, so these bytes read as 192.168.0.10.
    const quint8 address[] = {10, 0, 168, 192};
    std::copy(std::begin(address), std::end(address), record.begin() + 74);
    record[30] = 0xCD;
    record[31] = 0xAB;
    // Two counters side by side, 0xFFFFFFFF at byte 6 and 2 at byte 10: of their sum 0x100000001
    // only the low 32 bits remain, which is 1.
    record[6] = 0xFF;
    record[7] = 0xFF;
    record[8] = 0xFF;
    record[9] = 0xFF;
    record[10] = 2;
    record[178] = 0x1F;
    // Scans the list for the key and returns a copy of the field. A missing key throws, so a
    // renamed field ends the test instead of comparing a wrong one.
    const auto find = [](std::span<const DiagField> fields, QStringView key) {
        for (const DiagField& field : fields)
            if (key == QStringView(field.key))
                return field;
        throw std::logic_error("no field");
    };
    const auto connection = DiagConnectionLevelFields();
    const auto level = DiagRecordLevelFields();
    EXPECT_EQ(FormatDiagField(record, find(connection, u"SEND_REMOTE_IP")), u"192.168.0.10");
    EXPECT_EQ(FormatDiagField(record, find(connection, u"PROD_CONN_ID")), u"0xABCD");
    // Byte 178 appears in both lists, under a different key in each.
    EXPECT_EQ(FormatDiagField(record, find(connection, u"CIP_STATUS")), u"0x1F");
    EXPECT_EQ(FormatDiagField(record, find(level, u"GENERAL_STATUS")), u"0x1F");
    EXPECT_EQ(FormatDiagField(record, find(level, u"PRODUCTION_COUNTER")), u"4294967295");
    EXPECT_EQ(DiagPacketSum(record), 1u) << "the sum wraps at 32 bits";
    EXPECT_EQ(level.size(), 11u);
    EXPECT_EQ(QStringView(connection.front().key), u"CIP_STATUS");
    EXPECT_EQ(QStringView(connection.back().key), u"CONS_CURRENT_TIME2");
}

} // namespace
