// The protocol library's build of the masked address control: the same
// part editing as the framework's, and a key its routing has no action
// for noted in the developer log instead of acted on.

#include "CAppMaskAddrCtl.h"

#include "CAppDebug.h"
#include "CAppDebugLogger.h"
#include "TestSupport.h"

#include <QFile>
#include <QTest>

#include <gtest/gtest.h>

namespace {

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
