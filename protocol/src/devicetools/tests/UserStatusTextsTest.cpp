// The texts of the driver's function status and of the device's CIP general
// status, the one-line status of the online pages and the check that tells
// the user a request failed.

#include "UserStatusTexts.h"

#include "UserConfigScene.h"

#include "BaseDiagServices.h"

#include <gtest/gtest.h>

namespace {

// The text is preset to "untouched" before each call, so the test can tell a status with its own
// text from one the function passes over. The gaps (7, 52), both edges of the 1025 to 1031 block
// (1024, 1032) and -1, the neighbour of -2, have to leave the preset alone.
TEST(DeviceToolsStatusTexts, EveryFunctionStatusWithATextGivesItAndAnyOtherLeavesTheText)
{
    korvo::test::UserConfigScene scene;
    const std::pair<quint32, const char*> cases[] = {
        {0, "OK"},
        {1,
         "Function can not be processed. Because CipLink_Init was not called before or a receive function is "
         "pending when trying to call CipLink_Exit."},
        {4, "No access to the data."},
        {32, "A bad parameter is passed to the function (ie: NULL pointer)"},
        {33, "Timeout on the EM request"},
        {58, "TCP/Network Error"},
        {65, "The Fw_Open response contains an error"},
        {66, "Not enough Operating System to process the function."},
        {70, "Not connected"},
        {1025,
         "EtherNet/IP module was not correctly initialized, please check the ip address parameter or if the "
         "port 0xAF12 is available on the PC"},
        {1026, "No more station present in the internal list"},
        {1027, "No more connection available"},
        {1028, "The connection was not created before"},
        {1029, "Too much pending request sent, need to process receiving by calling receive functions"},
        {1030, "Bad transaction Id"},
        {1031, "Receiving function mode incompatible with selected mode at initialization (SMR or FMR)."},
        {quint32(-2),
         "Buffer too small, the function was correctly processed but not all the data was copied "
         "into the buffer."},
        // No text of their own: the caller's stays.
        {7, "untouched"},
        {52, "untouched"},
        {1024, "untouched"},
        {1032, "untouched"},
        {quint32(-1), "untouched"},
        {50000, "untouched"},
    };
    for (const auto& [status, expected] : cases) {
        // Set afresh in each round: a text left by the previous status would otherwise pass for an
        // answer to this one.
        QString text = QStringLiteral("untouched");
        GetDriverStatusText(status, text);
        EXPECT_EQ(text, QString::fromLatin1(expected)) << status;
    }
}

// The two unknown wordings are different rows: 35 and 36 give "Unknown General Status !!", while
// 43, the first number past the table, gives "Unknown CIP Status". The trailing blank of status 1
// is part of the expected text.
TEST(DeviceToolsStatusTexts, TheCipTableEndsAt42AndKeepsItsTwoUnknownRows)
{
    korvo::test::UserConfigScene scene;
    const std::pair<quint32, const char*> cases[] = {
        {42, "Group 2 only server general failure"},
        {43, "Unknown CIP Status"},
        {35, "Unknown General Status !!"},
        {36, "Unknown General Status !!"},
        {1, "Connection failure "},
    };
    for (const auto& [status, expected] : cases) {
        QString text;
        GetCipStatusText(status, text);
        EXPECT_EQ(text, QString::fromLatin1(expected)) << status;
    }
}

// Only the low byte of the CIP status counts: 0x1208 is shown as 8 and 0x2B as 43. The function
// status is printed signed, so quint32(-2) reads (-2). Status 7 has no text, which leaves two
// blanks before its number.
TEST(DeviceToolsStatusTexts, TheStatusLineNamesBothNumbersWithTheCipStatusCutToItsLowByte)
{
    korvo::test::UserConfigScene scene;
    const struct
    {
        quint32 status;
        quint32 cip;
        const char* line;
    } cases[] = {
        {0, 0x1208, " Function Status: OK (0).  CIP Status: Service not supported (8)."},
        {33, 0, " Function Status: Timeout on the EM request (33).  CIP Status: OK (0)."},
        {7, 22, " Function Status:  (7).  CIP Status: Object does not exist (22)."},
        {quint32(-2), 0x2B,
         " Function Status: Buffer too small, the function was correctly processed but not all "
         "the data was copied into the buffer. (-2).  CIP Status: Unknown CIP Status (43)."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(QString::fromUtf16(FormatFunctionStatus(c.status, c.cip)), QString::fromLatin1(c.line))
            << c.status;
    // One text of the library: the characters of the last call stay valid
    // until the next.
    const char16_t* first = FormatFunctionStatus(0, 0);
    // The pointer is read before any further call to FormatFunctionStatus, since that call may
    // replace the characters behind it.
    EXPECT_EQ(QString::fromUtf16(first), " Function Status: OK (0).  CIP Status: OK (0).");
}

// The result is 1 only when both numbers are 0. With 33 and 5 the text of function status 33 is
// told and the CIP status is not mentioned; with 0 and 22 the CIP text is used. Function status 7
// still fails the request although it has no text, so nothing stands before the full stop.
TEST(DeviceToolsStatusTexts, AFailedRequestIsToldOnceAndAFunctionStatusWinsOverTheCipStatus)
{
    korvo::test::UserConfigScene scene;
    korvo::test::RecordingSink& sink = scene.links.sink;
    const struct
    {
        quint32 status;
        quint32 cip;
        int result;
        const char* text; // null: nothing told
    } cases[] = {
        {0, 0, 1, nullptr},
        {33, 5, 0, "The request has failed.\n\nstatus(0x33) Timeout on the EM request."},
        {0, 22, 0, "The request has failed.\n\nstatus(0x22) Object does not exist."},
        {7, 0, 0, "The request has failed.\n\nstatus(0x7) ."},
        {0, 43, 0, "The request has failed.\n\nstatus(0x43) Unknown CIP Status."},
    };
    for (const auto& c : cases) {
        // Puts both numbers of the case into one: 33 and 5 show up as 33005 in a failure.
        SCOPED_TRACE(c.status * 1000 + c.cip);
        // The sink collects over the whole test, so it is emptied here to let the lists below
        // prove one report per case.
        sink.messages.clear();
        sink.levels.clear();
        sink.boxes.clear();
        EXPECT_EQ(CheckRequestStatus(c.status, c.cip), c.result);
        // A null text becomes an empty list, so the successful case also proves that no box and no
        // message appeared.
        const QStringList told = c.text ? QStringList{QString::fromLatin1(c.text)} : QStringList{};
        EXPECT_EQ(sink.boxes, told);
        EXPECT_EQ(sink.messages, told);
        EXPECT_EQ(sink.levels, c.text ? QList<int>{0} : QList<int>{});
    }
}

} // namespace
