// Every bitmap, icon and image strip that the code asks for, looked up as the
// code looks it up, gives a drawn picture: the framework's icon table, the
// protocol library's icons and strips, the console's toolbars, trees, bars,
// command icons and window icons, and the EDS wizard's bitmaps. The numbers
// come from the classes that use them wherever the code names them.

#include "CAppIconTable.h"
#include "CAppImageList.h"
#include "CAppResources.h"
#include "CMainConfigView.h"
#include "CMainEquipView.h"
#include "CMainFrame.h"
#include "CMainOnLineView.h"
#include "CResourceModule.h"
#include "CSizingTabCtrlBar.h"
#include "CTreeViewChan.h"
#include "CWorkspaceTreeView.h"
#include "EdsWizardResources.h"
#include "IconPictures.h"
#include "ResourceScript.h"
#include "BaseProtocolModule.h"

#include <gtest/gtest.h>

#include <QFile>

namespace {

using icons_test::CellOf;
using icons_test::CountOpaque;
using icons_test::CountVisible;
using icons_test::IsDrawn;

constexpr QRgb kWhite = qRgb(255, 255, 255);
constexpr QRgb kMagenta = qRgb(255, 0, 255);

bool IconIsDrawn(const QIcon& icon)
{
    return !icon.isNull() && IsDrawn(icon.pixmap(16, 16).toImage());
}

// The protocol library's pictures as the console reads them: through the
// folder the library chains.
const CResourceModule& ProtocolModule()
{
    RegisterProtocolPictures();
    static const CResourceModule protocol(nullptr, QStringLiteral(":/KORVO_Protocol"));
    return protocol;
}

// A strip holds at least the pictures its users index, each drawn, none of
// them losing pixels to the strip's mask colour.
void ExpectStrip(const QImage& strip, int cellWidth, int least, QRgb mask, const char* what)
{
    ASSERT_FALSE(strip.isNull()) << what;
    EXPECT_EQ(strip.width() % cellWidth, 0) << what;
    EXPECT_GE(strip.width() / cellWidth, least) << what;
    EXPECT_EQ(CountOpaque(strip, mask), 0) << what;
    for (int index = 0; index < strip.width() / cellWidth; ++index)
        EXPECT_TRUE(IsDrawn(CellOf(strip, index, cellWidth))) << what << ", image " << index;
}

// Each button of a toolbar has its drawn cell, and the drawing leaves the
// row below the cell clear: nothing is cut away.
void ExpectToolBar(const CResourceModule& module, const ToolBarResource& toolbar, unsigned id)
{
    const QImage cut = module.LoadBitmap(id, toolbar.imageSize);
    const QImage whole = module.LoadBitmap(id);
    const qsizetype buttons = toolbar.buttons.size() - toolbar.buttons.count(0u);
    ASSERT_EQ(cut.size(), QSize(int(buttons) * toolbar.imageSize.width(), toolbar.imageSize.height())) << id;
    for (int index = 0; index < buttons; ++index) {
        EXPECT_TRUE(IsDrawn(CellOf(cut, index, toolbar.imageSize.width()))) << id << ", button " << index;
        const QImage below =
            whole.copy(index * toolbar.imageSize.width(), toolbar.imageSize.height(),
                       toolbar.imageSize.width(), whole.height() - toolbar.imageSize.height());
        EXPECT_EQ(CountVisible(below), 0) << id << ", button " << index;
    }
}

TEST(IconSet, EveryIconOfTheFrameworkTableIsDrawn)
{
    CAppResources resources;
    resources.Init();
    CAppImageList* images = resources.GetImageList();
    ASSERT_NE(images, nullptr);
    ASSERT_GT(images->GetImageCount(), 0);
    for (int index = 0; index < images->GetImageCount(); ++index) {
        const unsigned number = images->GetIcon(index).m_nResource;
        EXPECT_TRUE(IconIsDrawn(kel::widgets::FindIcon(number))) << "image " << index << ", icon " << number;
    }
    // The item declarations of devices and connections ask for these two.
    const int fallback = resources.GetImageIndex(QStringLiteral("no such icon"), QString());
    EXPECT_NE(resources.GetImageIndex(QStringLiteral("Modules"), QString()), fallback);
    EXPECT_NE(resources.GetImageIndex(QStringLiteral("Module"), QString()), fallback);
}

TEST(IconSet, TheParameterClassesIconsAreDrawn)
{
    // The value classes' "", "RO" and "EX" icons, the structure's "" and "RO".
    for (unsigned number : {13607u, 13613u, 13630u, 13580u, 13581u})
        EXPECT_TRUE(IconIsDrawn(kel::widgets::FindIcon(number))) << number;
}

TEST(IconSet, TheProtocolLibrarysIconsAreDrawn)
{
    RegisterProtocolPictures();
    // The configuration link's icons, the network link's two, and the icon of
    // the devices of the generic EDS files, and the bitmaps of the chassis
    // page's module buttons.
    for (unsigned number : {13228u, 13229u, 13230u, 13231u, 13233u, 298u, 13232u, 13236u, 322u, 13235u,
                            13234u, 13237u, 301u, 11222u, 285u, 269u, 267u, 274u, 11137u})
        EXPECT_TRUE(IconIsDrawn(kel::widgets::FindIcon(number))) << number;
}

TEST(IconSet, EveryToolBarButtonHasItsImage)
{
    const CResourceModule& console = CResourceModule::Console();
    for (unsigned id :
         {CSizingTabCtrlBar::kConfigToolBar, CSizingTabCtrlBar::kLibraryToolBar,
          CSizingTabCtrlBar::kNetworkToolBar, CMainFrame::kMainToolBar, CMainFrame::kItemToolBar}) {
        ToolBarResource toolbar;
        QString error;
        ASSERT_TRUE(console.LoadToolBar(id, toolbar, &error)) << error.toStdString();
        ExpectToolBar(console, toolbar, id);
    }
    // The device toolbar's script ships in the loadable module; its images in
    // the library's core.
    QFile script(QStringLiteral(KORVO_SOURCE_DIR "/protocol/src/entry/resources/102"));
    ASSERT_TRUE(script.open(QIODevice::ReadOnly));
    ToolBarResource device;
    QString error;
    ASSERT_TRUE(ParseToolBarScript(QString::fromUtf8(script.readAll()), device, error))
        << error.toStdString();
    ExpectToolBar(ProtocolModule(), device, CTreeViewChan::kDeviceToolBar);
}

TEST(IconSet, EveryCommandIconIsDrawn)
{
    // The commands that carry an icon, shown in front of their menu items.
    for (unsigned id : {20003u, 20005u, 20006u, 20009u, 20010u, 20014u, 20015u, 20016u, 20201u, 20205u,
                        20206u, 20208u, 20209u, 20210u, 20211u, 20212u, 20213u, 20214u, 20215u, 20216u,
                        20218u, 20220u, 20227u, 20228u, 32067u, 32778u, 32788u, 57664u}) {
        const QImage icon = CResourceModule::Console().LoadIcon(QString::number(id));
        EXPECT_EQ(icon.size(), QSize(16, 16)) << id;
        EXPECT_TRUE(IsDrawn(icon)) << id;
    }
}

TEST(IconSet, EveryTreeAndTabStripHoldsTheImagesItsViewsIndex)
{
    const CResourceModule& console = CResourceModule::Console();
    ExpectStrip(console.LoadBitmap(CMainConfigView::kImageBitmap), 16, CMainConfigView::kImageTool + 1,
                kWhite, "configuration tree");
    // Image 0 is the "Not available." item's.
    ExpectStrip(console.LoadBitmap(CMainEquipView::kImageBitmap), 16, 1, kWhite, "library tree");
    ExpectStrip(console.LoadBitmap(CMainOnLineView::kImageBitmap), 16, 1, kMagenta, "network tree");
    // One device, the whole network.
    ExpectStrip(console.LoadBitmap(CWorkspaceTreeView::kDragBitmap), 32, 2, kMagenta, "drag images");
    // The device library's and the network's tabs.
    ExpectStrip(console.LoadBitmap(CSizingTabCtrlBar::kTabBitmap), 16, 2, kMagenta, "workspace tabs");
    ExpectStrip(ProtocolModule().LoadBitmap(CTreeViewChan::kImageBitmap), 16, 1, kWhite, "channel tree");
    // The online pages' trees: device, connection, module, chassis, the
    // device's error and inactive states, I/O data.
    ExpectStrip(ProtocolModule().LoadBitmap(298), 16, 7, kWhite, "online page trees");
    const QImage splitter = console.LoadBitmap(CSizingTabCtrlBar::kSplitterBitmap);
    EXPECT_EQ(splitter.size(), QSize(200, 5));
    EXPECT_TRUE(IsDrawn(splitter));
}

TEST(IconSet, TheFrameAndTheChannelWindowsHaveTheirIcons)
{
    for (unsigned id : {CMainFrame::kFrameMenu, CMainFrame::kChannelMenu}) {
        const QIcon icon = CResourceModule::Console().LoadWindowIcon(id);
        EXPECT_TRUE(IconIsDrawn(icon)) << id;
        EXPECT_TRUE(IsDrawn(icon.pixmap(32, 32).toImage())) << id;
    }
}

TEST(IconSet, TheWizardsBitmapsAreDrawn)
{
    // The watermark, the header, and the four status images of the report.
    const QPixmap watermark = EdsWizardBitmap(106);
    EXPECT_EQ(watermark.size(), QSize(164, 314));
    EXPECT_TRUE(IsDrawn(watermark.toImage()));
    const QPixmap header = EdsWizardBitmap(103);
    EXPECT_EQ(header.size(), QSize(49, 49));
    EXPECT_TRUE(IsDrawn(header.toImage()));
    ExpectStrip(EdsWizardBitmap(266).toImage(), 16, 4, kWhite, "wizard status images");
}

TEST(IconSet, TheListsCheckImagesAreDrawnAndTellTickedFromClear)
{
    const QImage strip = kel::widgets::LoadEmbeddedImage(QStringLiteral(":/KORVO_Kel/bitmap/13566"));
    ExpectStrip(strip, 16, 2, kWhite, "check images");
    EXPECT_NE(CellOf(strip, 0, 16), CellOf(strip, 1, 16));
}

} // namespace
