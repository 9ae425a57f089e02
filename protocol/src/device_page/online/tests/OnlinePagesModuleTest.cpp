// The loadable library's online pages against the framework that outlives
// it: the templates of the pages it builds are there while it is loaded and
// gone with it (a builder left behind would run or be destroyed after the
// library's code is unmapped).

#include "LinkTestSupport.h"
#include "ProtocolTestDoubles.h"

#include "CAppLog.h"
#include "CAppPageBuilders.h"

#include <QFileInfo>
#include <QLibrary>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// The online information, explicit-message and ping pages.
const unsigned kLibraryTemplates[] = {20142, 20136, 20153};

TEST(OnlinePagesModule, TheLibrarysPageTemplatesGoWithIt)
{
    const QString path = QStringLiteral(KORVO_BIN_DIR "/libKORVO_Protocol.so");
    ASSERT_TRUE(QFileInfo::exists(path)) << path.toStdString();
    korvo::test::SettingsSandbox sandbox;
    korvo::test::RecordingSink sink;
    QLibrary library(path);
    ASSERT_TRUE(library.load()) << library.errorString().toStdString();
    auto initDll = reinterpret_cast<PFN_InitDLL>(library.resolve("InitDLL"));
    ASSERT_NE(initDll, nullptr);
    EXPECT_EQ(initDll(nullptr, 0), 0);
    ASSERT_EQ(initDll(&sink, 1), 1);
    for (unsigned dialog : kLibraryTemplates) {
        QWidget page;
        EXPECT_TRUE(kel::widgets::BuildPage(dialog, &page)) << dialog;
    }
    CAppLog::SetPtr(nullptr);
    ASSERT_TRUE(library.unload()) << library.errorString().toStdString();
    for (unsigned dialog : kLibraryTemplates) {
        QWidget page;
        EXPECT_FALSE(kel::widgets::BuildPage(dialog, &page)) << dialog << " is left behind";
    }
}

} // namespace
