// The protocol library's build of the masked address control: the same
// part editing as the framework's (a part just entered is replaced by what
// is typed, a part above the limit is refused with the control's message),
// and a key its routing has no action for noted in the developer log
// instead of acted on.

#include "CAppMaskAddrCtl.h"

#include "CAppDebug.h"
#include "CAppDebugLogger.h"
#include "TestSupport.h"
#include "UserEdsTestSupport.h"

#include <QApplication>
#include <QFile>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Each key to the part that has the focus at that moment.
void TypeKeys(const QString& keys)
{
    for (const QChar key : keys)
        QTest::keyClicks(QApplication::focusWidget(), QString(key));
}

TEST(ProtocolMaskAddr, TypingReplacesTheEnteredPartsAndRefusesAPartAboveTheLimit)
{
    usereds::test::HostScope host;
    QWidget page;
    auto* address = new CMFCMaskAddrCtl(4, L'.', QStringLiteral("%d"), 255);
    ASSERT_TRUE(address->Create(&page, QRect(10, 10, 180, 24), 2003));
    page.show();
    page.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&page));
    address->SetData(QByteArray::fromHex("0A000001"));
    address->GetEditControl(1)->setFocus();
    // Each part shows a value; the digits typed replace it.
    TypeKeys(QStringLiteral("192.168.1.20"));
    QByteArray bytes;
    ASSERT_EQ(address->GetData(bytes), 1);
    EXPECT_EQ(bytes.left(4), QByteArray::fromHex("C0A80114"));
    EXPECT_TRUE(host.sink.boxes.isEmpty()) << host.sink.boxes.join(u'|').toStdString();

    address->GetEditControl(2)->setFocus();
    TypeKeys(QStringLiteral("256"));
    EXPECT_EQ(host.sink.boxes,
              QStringList{QStringLiteral(
                  "256 is not a valid entry.  Please specify a value between 0 and 255 for this field.")});
    EXPECT_EQ(address->GetEditControl(2)->text(), QStringLiteral("25"));
    EXPECT_TRUE(address->GetEditControl(2)->hasFocus()) << "the part keeps the focus";
}

TEST(ProtocolMaskAddr, AKeyWithoutActionIsNotedAndTheAddressStays)
{
    QWidget page;
    auto* address = new CMFCMaskAddrCtl;
    ASSERT_TRUE(address->Create(&page, QRect(10, 10, 180, 24), 2003));
    page.show();
    page.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&page));
    tagMASK_ADDR value{};
    value.abyPart[0] = 10;
    value.abyPart[3] = 1;
    address->SetAddress(&value);
    address->GetEditControl(2)->clear();
    address->GetEditControl(2)->setFocus();
    // A separator typed in an empty part moves nowhere.
    QTest::keyClick(address->GetEditControl(2), Qt::Key_Period);
    EXPECT_TRUE(address->GetEditControl(2)->hasFocus());
    QTest::keyClicks(address->GetEditControl(2), QStringLiteral("7."));
    EXPECT_TRUE(address->GetEditControl(3)->hasFocus()) << "after a digit the separator moves on";

    korvo::test::ScopedTempDir folder;
    CAppDebug::Logger* logger = CAppDebug::GetLogger();
    const QString former = logger->GetPath();
    logger->SetPath(QString::fromStdString(folder.path().string()) + u'/');
    logger->Write();
    logger->SetPath(former);
    QFile log(QString::fromStdString((folder / "Log.txt").string()));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    // The log is written in UTF-16.
    const QByteArray bytes = log.readAll();
    const QString text =
        QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2);
    EXPECT_EQ(text.count(QStringLiteral("Unexpected call to CMFCMaskAddrCtl::OnChildChar")), 1)
        << text.toStdString();
}

} // namespace
