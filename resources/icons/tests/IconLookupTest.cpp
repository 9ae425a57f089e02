// How the framework finds an embedded picture: a PNG before a drawing, a
// picture before a strip of numbered ones, a registered icon before both.

#include "CAppIconTable.h"
#include "IconPictures.h"

#include <gtest/gtest.h>

#include <QPixmap>

namespace {

using icons_test::CellOf;
using icons_test::CountOpaque;

constexpr QRgb kRed = qRgb(200, 30, 30);
constexpr QRgb kBlue = qRgb(0x3C, 0x7B, 0xC6);
constexpr QRgb kGreen = qRgb(0x2F, 0xA3, 0x5A);
constexpr QRgb kBottomRed = qRgb(0xD2, 0x44, 0x3A);

// Reads the pixel right and below of the middle, (8, 8) in a 16 by 16 picture. Alpha is forced to
// 255 so that the result compares with the qRgb constants, which are opaque.
QRgb centre(const QImage& image)
{
    return image.convertToFormat(QImage::Format_ARGB32).pixel(image.width() / 2, image.height() / 2) |
           0xFF000000u;
}

TEST(IconLookup, APngOfTheNumberWinsOverItsDrawing)
{
    const QIcon icon = kel::widgets::FindIcon(64001);
    ASSERT_FALSE(icon.isNull());
    EXPECT_EQ(centre(icon.pixmap(16, 16).toImage()), kRed);
}

TEST(IconLookup, ADrawingAloneIsRenderedAtItsSizeAndTwiceIt)
{
    const QIcon icon = kel::widgets::FindIcon(64002);
    ASSERT_FALSE(icon.isNull());
    // Both sizes must be in the icon itself, because pixmap() alone would not tell a rendered size
    // from a scaled one.
    EXPECT_TRUE(icon.availableSizes().contains(QSize(16, 16)));
    EXPECT_TRUE(icon.availableSizes().contains(QSize(32, 32)));
    EXPECT_EQ(centre(icon.pixmap(16, 16).toImage()), kBlue);
}

TEST(IconLookup, ARegisteredIconWinsAndAnUnknownNumberHasNone)
{
    QPixmap green(16, 16);
    green.fill(QColor::fromRgb(kGreen));
    // This is the number whose drawing gives blue in the test above, so green here can only come
    // from the registered icon. It has to be unregistered again, or later lookups of 64002 in this
    // process would still find green.
    kel::widgets::RegisterIcon(64002, QIcon(green));
    EXPECT_EQ(centre(kel::widgets::FindIcon(64002).pixmap(16, 16).toImage()), kGreen);
    kel::widgets::UnregisterIcon(64002);
    EXPECT_EQ(centre(kel::widgets::FindIcon(64002).pixmap(16, 16).toImage()), kBlue);
    EXPECT_TRUE(kel::widgets::FindIcon(64999).isNull());
    EXPECT_TRUE(kel::widgets::FindIcon(0).isNull());
    EXPECT_TRUE(kel::widgets::LoadEmbeddedIcon(QStringLiteral(":/icon-lookup-test/none")).isNull());
}

TEST(IconLookup, AStripLaysItsNumberedPicturesSideBySide)
{
    const QImage strip = kel::widgets::LoadEmbeddedImage(QStringLiteral(":/icon-lookup-test/strip"));
    // Three pictures of 16 pixels each make the width of 48. The size is asserted first because
    // the cells below are cut by position.
    ASSERT_EQ(strip.size(), QSize(48, 16));
    EXPECT_EQ(centre(CellOf(strip, 0, 16)), kBlue);
    EXPECT_EQ(centre(CellOf(strip, 1, 16)), kGreen);
    // Sixteen pixels are one full row of the cell. The next test relies on this row to show what a
    // lower cell height cuts away.
    EXPECT_EQ(CountOpaque(CellOf(strip, 1, 16), kBottomRed), 16);
    EXPECT_EQ(centre(CellOf(strip, 2, 16)), kRed);
}

TEST(IconLookup, AStripWithACellSizeCutsEachPictureToItsCell)
{
    const QImage strip =
        kel::widgets::LoadEmbeddedImage(QStringLiteral(":/icon-lookup-test/strip"), QSize(16, 15));
    ASSERT_EQ(strip.size(), QSize(48, 15));
    EXPECT_EQ(CountOpaque(CellOf(strip, 1, 16), kBottomRed), 0);
    // All 16 * 15 = 240 pixels are green: the bottom row is gone and the rest is unchanged, so the
    // picture was cut and not squeezed to fit.
    EXPECT_EQ(CountOpaque(CellOf(strip, 1, 16), kGreen), 16 * 15);
}

TEST(IconLookup, APictureOfThePathWinsOverAStripFolderOfTheSameName)
{
    const QImage single = kel::widgets::LoadEmbeddedImage(QStringLiteral(":/icon-lookup-test/single"));
    // A width of 16 shows that the single picture was taken.
    ASSERT_EQ(single.size(), QSize(16, 16));
    EXPECT_EQ(CountOpaque(single, kBottomRed), 16);
    EXPECT_TRUE(kel::widgets::LoadEmbeddedImage(QStringLiteral(":/icon-lookup-test/none")).isNull());
    EXPECT_TRUE(kel::widgets::LoadEmbeddedImage(QString()).isNull());
}

} // namespace
