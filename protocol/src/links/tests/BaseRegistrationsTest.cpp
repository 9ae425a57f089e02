// The load sequence against the library's 111 registrations, and the
// places of the other objects between them.
#include "BaseRegistrations.h"

#include "ProtocolTestData.h"

#include "CAppRuntimeClass.h"

#include <gtest/gtest.h>

namespace {

QString text(const char16_t* value)
{
    return QString::fromUtf16(value);
}

TEST(Registrations, FollowTheLibrarysOrder)
{
    const std::vector<QStringList> fixture = korvo::test::readFixtureRows("registrations.tsv");
    ASSERT_EQ(fixture.size(), 111u);
    // The index counts registrations alone. The load rows also hold other objects, which are
    // skipped, so a row's position in the list is not its fixture index.
    std::size_t index = 0;
    for (const ST_LOAD_ROW& row : GetLoadRows()) {
        if (row.m_nKind != ST_LOAD_ROW::REGISTRATION)
            continue;
        // This stops the test before at() would read past the end of the fixture when there are
        // more registrations than rows.
        ASSERT_LT(index, fixture.size());
        const QStringList& expected = fixture.at(index++);
        EXPECT_EQ(row.m_nRow, expected.at(0).toInt());
        EXPECT_EQ(text(row.m_lpszName), expected.at(1)) << row.m_nRow;
        // The alias column may be absent. value(2) then gives an empty string, where at(2) would
        // be out of range.
        EXPECT_EQ(text(row.m_lpszAlias), expected.value(2)) << row.m_nRow;
        // A class that has joined its row registers its own name and alias.
        if (const CAppRegisterClass* record = row.m_Registration.m_pRecord) {
            EXPECT_EQ(record->m_pfnGetRuntimeClass()->GetClassName(), expected.at(1));
            EXPECT_EQ(text(record->m_lpszAlias), expected.value(2));
            EXPECT_NE(row.m_Registration.m_pClassRegister, nullptr);
        }
    }
    // The loop alone would pass if registrations were missing at the end; this check catches a
    // list that is too short.
    EXPECT_EQ(index, fixture.size());
}

TEST(Registrations, OtherObjectsKeepTheirPlaces)
{
    // Each object is named with the registration row it follows.
    QStringList placed;
    // The row stays 0 until the first registration, so an object placed ahead of them all would be
    // listed as "0 name".
    int lastRow = 0;
    for (const ST_LOAD_ROW& row : GetLoadRows()) {
        if (row.m_nKind == ST_LOAD_ROW::REGISTRATION)
            lastRow = row.m_nRow;
        else
            placed.append(QStringLiteral("%1 %2").arg(lastRow).arg(text(row.m_lpszName)));
    }
    // Objects sharing a row number are compared in sequence too. The six entries after row 13 must
    // keep their order among themselves, not just stay between rows 13 and 14.
    EXPECT_EQ(placed, (QStringList{
                          "13 library link",
                          "13 network link",
                          "13 configuration link",
                          "13 entry state holders",
                          "13 ResetGlobals",
                          "13 EDS wizard text",
                          "16 shared message text",
                          "16 window class MFCMaskAddrEthernetIP",
                          "17 EDS keyword table",
                          "17 online session",
                          "17 configuration transfer",
                          "18 CIP general status texts",
                          "111 EDS wizard second text",
                      }));
}

} // namespace
