// The DOM helpers: loading, the parse error shown once, queries from the
// document element and from a node, element children, and documents that
// reach for the network or an entity.
#include "ConfXmlScene.h"

#include "BaseXmlDom.h"

#include <gtest/gtest.h>

namespace {

using namespace korvo::test;

TEST(BaseXmlDom, MessagesAreFoundUnderTheirRootWithTheirValues)
{
    ConfXmlScene scene;
    std::unique_ptr<XmlDomDocument> document;
    // The text is already decoded, so the encoding in its declaration must not be applied to it:
    // the Ω does not exist in ISO-8859-1 and would be lost if the parser followed the declaration.
    ASSERT_EQ(LoadXmlString(
                  QStringLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<Messages>text"
                                 "<!-- note --><A Value=\"Ω one\"/>more<B/><C Value=\"&lt;3\"/></Messages>"),
                  document),
              1);
    XmlDomNode messages = nullptr;
    ASSERT_EQ(SelectDocumentNode(document.get(), QStringLiteral("/Messages"), messages), 1);
    XmlDomNodeList children;
    ASSERT_EQ(CollectChildElements(messages, children), 1);
    ASSERT_EQ(children.size(), 3) << "text and comment children are skipped";
    QStringList values;
    for (XmlDomNode child : children) {
        // Preset so that B, which has no Value, shows two things in one string: the query returned
        // 0 and the text was not touched.
        QString text = QStringLiteral("unchanged");
        values.append(
            SelectNodeValue(QStringLiteral("@Value"), text, child) ? text : QStringLiteral("<none>") + text);
    }
    EXPECT_EQ(values, (QStringList{QStringLiteral("Ω one"), QStringLiteral("<none>unchanged"),
                                   QStringLiteral("<3")}));
    ReleaseNodeList(children);
    EXPECT_TRUE(children.isEmpty());
    // Starts as a valid node, so the null afterwards proves that a failed document query clears it
    // and leaves no stale node behind.
    XmlDomNode none = messages;
    EXPECT_EQ(SelectDocumentNode(document.get(), QStringLiteral("/Other"), none), 0);
    EXPECT_EQ(none, nullptr);
    EXPECT_TRUE(scene.links.sink.boxes.isEmpty());
}

TEST(BaseXmlDom, TextThatIsNotWellFormedIsShownWithItsLineAndPosition)
{
    ConfXmlScene scene;
    std::unique_ptr<XmlDomDocument> document;
    EXPECT_EQ(LoadXmlString(QStringLiteral("<a>\n<b>\n</a>"), document), 0);
    EXPECT_FALSE(document);
    ASSERT_EQ(scene.links.sink.boxes.size(), 1);
    EXPECT_TRUE(
        scene.links.sink.boxes[0].startsWith(QStringLiteral("Error processing XML file\nError on line 3, "
                                                            "position ")))
        << scene.links.sink.boxes[0].toStdString();
    // An empty text holds no document element, so it counts as a parse error and shows a second
    // box.
    EXPECT_EQ(LoadXmlString(QString(), document), 0);
    ASSERT_EQ(scene.links.sink.boxes.size(), 2);
}

TEST(BaseXmlDom, EntitiesAreNotExpandedAndNothingIsFetched)
{
    ConfXmlScene scene;
    scene.write(QStringLiteral("secret.txt"), "secret");
    const QString path = scene.file(QStringLiteral("secret.txt"));
    std::unique_ptr<XmlDomDocument> document;
    const QString text = QStringLiteral("<!DOCTYPE Messages [<!ENTITY file SYSTEM \"file://%1\">]>"
                                        "<Messages><A Value=\"x&file;\"/></Messages>")
                             .arg(path);
    // XML forbids a reference to an external entity inside an attribute value, so a refusal is a
    // correct outcome. If the parser does load the text, the value must not contain the content of
    // the file.
    if (LoadXmlString(text, document)) {
        XmlDomNode node = nullptr;
        ASSERT_EQ(SelectDocumentNode(document.get(), QStringLiteral("/Messages/A"), node), 1);
        QString value;
        SelectNodeValue(QStringLiteral("@Value"), value, node);
        EXPECT_FALSE(value.contains(QStringLiteral("secret"))) << value.toStdString();
    }
}

} // namespace
