// The drawings themselves: each is well-formed SVG read by an independent
// parser (libxml2), names what it shows, renders with Qt, keeps to the sizes
// of the set, and uses neither pure white nor pure magenta, the mask colours
// of the image strips. Every drawing is shipped, and every shipped name has
// its drawing.

#include "IconPictures.h"

#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <QDir>
#include <QPainter>
#include <QRegularExpression>
#include <QSet>
#include <QSvgRenderer>

#include <memory>

namespace {

using icons_test::CountOpaque;
using icons_test::DrawingsFolder;
using icons_test::IsDrawn;

// Lets a std::unique_ptr own a libxml2 tree, so the document is freed even when a failing ASSERT
// leaves the test body early.
struct XmlDoc
{
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};

// Gives bare file names, sorted, without the folder; callers join them to DrawingsFolder() again.
// A missing or empty folder gives an empty list, and a loop over that checks nothing.
QStringList drawings()
{
    return QDir(DrawingsFolder()).entryList({QStringLiteral("*.svg")}, QDir::Files, QDir::Name);
}

QString attribute(xmlNode* node, const char* name)
{
    // xmlGetProp returns a copy that the caller owns, so the text is converted before the copy is
    // freed. A missing attribute comes back as null and becomes a null QString, which equals none
    // of the expected view boxes.
    xmlChar* value = xmlGetProp(node, reinterpret_cast<const xmlChar*>(name));
    const QString text = value ? QString::fromUtf8(reinterpret_cast<const char*>(value)) : QString();
    xmlFree(value);
    return text;
}

// The qrc files that ship the drawings, relative to the project.
const char* const kQrcFiles[] = {
    "resources/icons/kel_icons.qrc",     "resources/icons/protocol_icons.qrc",
    "resources/icons/console_icons.qrc", "protocol/src/eds/wizard/edswizard.qrc",
    "console/frame/frame.qrc",
};

TEST(IconDrawings, EachIsWellFormedTitledAndSizedAsTheSet)
{
    const QSet<QString> sizes = {QStringLiteral("0 0 16 16"), QStringLiteral("0 0 32 32")};
    // Pictures of another shape than an icon: the splitter's grip bar and the
    // wizard's header and watermark.
    const QHash<QString, QString> others = {
        {QStringLiteral("splitter.svg"), QStringLiteral("0 0 200 5")},
        {QStringLiteral("wizard-header.svg"), QStringLiteral("0 0 49 49")},
        {QStringLiteral("wizard-watermark.svg"), QStringLiteral("0 0 164 314")}};
    // Without this an empty folder would let the loop below pass without checking a single
    // drawing.
    ASSERT_GT(drawings().size(), 0);
    for (const QString& name : drawings()) {
        const QByteArray path = QDir(DrawingsFolder()).filePath(name).toLocal8Bit();
        // The parser returns null for a document that is not well-formed, since no recovery option
        // is given. XML_PARSE_NONET keeps it from fetching anything over the network.
        std::unique_ptr<xmlDoc, XmlDoc> doc(xmlReadFile(path.constData(), nullptr, XML_PARSE_NONET));
        ASSERT_TRUE(doc) << name.toStdString();
        xmlNode* root = xmlDocGetRootElement(doc.get());
        ASSERT_TRUE(root && xmlStrEqual(root->name, reinterpret_cast<const xmlChar*>("svg")))
            << name.toStdString();
        // The box is compared as text, so the numbers must be written with single spaces:
        // "0,0,16,16" would fail although it means the same area.
        const QString box = attribute(root, "viewBox");
        if (others.contains(name))
            EXPECT_EQ(box, others.value(name)) << name.toStdString();
        else
            EXPECT_TRUE(sizes.contains(box)) << name.toStdString() << ": " << box.toStdString();
        bool titled = false;
        // Only direct children of the root count, so a title inside a group is not enough. The
        // type check passes over the text nodes that line breaks between elements leave in the
        // list.
        for (xmlNode* child = root->children; child; child = child->next)
            titled = titled || (child->type == XML_ELEMENT_NODE &&
                                xmlStrEqual(child->name, reinterpret_cast<const xmlChar*>("title")));
        EXPECT_TRUE(titled) << name.toStdString();
    }
}

TEST(IconDrawings, EachRendersWithoutTheMaskColours)
{
    for (const QString& name : drawings()) {
        QSvgRenderer renderer(QDir(DrawingsFolder()).filePath(name));
        ASSERT_TRUE(renderer.isValid()) << name.toStdString();
        QImage picture(renderer.defaultSize(), QImage::Format_ARGB32_Premultiplied);
        // A new QImage has undefined contents, so without the fill stray pixels could pass for a
        // drawing or for a mask colour.
        picture.fill(Qt::transparent);
        {
            // The inner scope ends the painter before the pixels are read, so all painting is
            // finished by then.
            QPainter painter(&picture);
            renderer.render(&painter);
        }
        EXPECT_TRUE(IsDrawn(picture)) << name.toStdString();
        EXPECT_EQ(CountOpaque(picture, qRgb(255, 255, 255)), 0) << name.toStdString();
        EXPECT_EQ(CountOpaque(picture, qRgb(255, 0, 255)), 0) << name.toStdString();
    }
}

TEST(IconDrawings, EveryDrawingIsShippedAndEveryShippedNameHasOne)
{
    // Group 1 is the alias and group 2 the file's path. An entry without an alias does not match
    // and so does not count as shipped.
    const QRegularExpression entry(QStringLiteral("<file alias=\"([^\"]+)\">([^<]+)</file>"));
    QSet<QString> shipped;
    for (const char* qrc : kQrcFiles) {
        const QString path = QStringLiteral(KORVO_SOURCE_DIR "/") + QString::fromLatin1(qrc);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << qrc;
        const QString text = QString::fromUtf8(file.readAll());
        for (const QRegularExpressionMatch& match : entry.globalMatch(text)) {
            // The path in an entry is relative to the folder of its own qrc file, not to the
            // project.
            const QFileInfo target(QFileInfo(path).dir().filePath(match.captured(2)));
            EXPECT_TRUE(target.isFile()) << qrc << ": " << match.captured(1).toStdString();
            // Canonical paths have ".." and symbolic links resolved, so qrc files in different
            // folders can reach the same drawings folder by different relative paths.
            EXPECT_EQ(target.canonicalPath(), QDir(DrawingsFolder()).canonicalPath())
                << qrc << ": " << match.captured(1).toStdString() << " is no drawing of the set";
            // Collected as a bare file name, the form drawings() returns, so the reverse check
            // below can compare the two directly.
            shipped.insert(target.fileName());
        }
    }
    for (const QString& name : drawings())
        EXPECT_TRUE(shipped.contains(name)) << name.toStdString() << " is shipped by no library";
}

} // namespace
