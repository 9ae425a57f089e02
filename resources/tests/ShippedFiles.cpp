// Paths of the shipped files, the XML reader of the tests and xmllint runs.

#include "ShippedFiles.h"

#include "TestSupport.h"

#include <libxml/parser.h>
#include <libxml/xmlerror.h>
#include <libxml/xpath.h>

#include <QProcess>

namespace korvo::shipped {
namespace {

// Paths are built from two folders fixed at compile time, and libxml2 and the xmllint program are
// wrapped so that the tests handle Qt types. XmlFile owns the parsed document; the nodes that root
// and select return point into it and must not be used after the XmlFile is gone. The free
// functions taking a node copy names, values and text into QString, so their results have no such
// limit. runXmllint is separate from this and works through a child process.
constexpr int kXmllintTimeoutMs = 30000;

struct XPathContextDeleter
{
    void operator()(xmlXPathContext* context) const { xmlXPathFreeContext(context); }
};
struct XPathObjectDeleter
{
    void operator()(xmlXPathObject* object) const { xmlXPathFreeObject(object); }
};
// Strings handed out by libxml2 have to go back through xmlFree, not delete.
struct TextDeleter
{
    void operator()(xmlChar* text) const { xmlFree(text); }
};

QString fromLibrary(const xmlChar* text)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(text));
}

// The result points into the byte array's buffer, so callers keep the array in a named variable
// for as long as the library uses it.
const xmlChar* toLibrary(const QByteArray& text)
{
    return reinterpret_cast<const xmlChar*>(text.constData());
}

} // namespace

QString resourcesFolder()
{
    return QStringLiteral(KORVO_SOURCE_DIR "/resources");
}

QString testDataFolder()
{
    return resourcesFolder() + QStringLiteral("/tests/data");
}

QString programFolder()
{
    return QStringLiteral(KORVO_BIN_DIR);
}

QString installedSeedFolder()
{
    return programFolder() + QStringLiteral("/stored-data");
}

QString pathOf(Shipped file)
{
    switch (file) {
    case Shipped::ConsoleInfo:
        return programFolder() + QStringLiteral("/xml/KORVO_Consoleinfo.xml");
    case Shipped::ConsoleCustom:
        return installedSeedFolder() + QStringLiteral("/xml/KORVO_ConsoleCustom.xml");
    case Shipped::ConsoleCustomSchema:
        return installedSeedFolder() + QStringLiteral("/xml/KORVO_ConsoleCustomSchema.xml");
    case Shipped::HardwareFile:
        return installedSeedFolder() + QStringLiteral("/xml/KORVO_HARDWARECUSTOM2.XML");
    case Shipped::ScannerFixture:
        return testDataFolder() + QStringLiteral("/CipProbeScanner/KORVO_HARDWARECUSTOM2.XML");
    case Shipped::ConsoleInfoTestSchema:
        return testDataFolder() + QStringLiteral("/KORVO_Consoleinfo.test.xsd");
    case Shipped::HardwareTestSchema:
        return testDataFolder() + QStringLiteral("/KORVO_HARDWARECUSTOM.test.xsd");
    }
    // Without a default label, compilers that check switches over enumerations can report a
    // Shipped value that has no path here.
    return QString();
}

XmlFile::XmlFile(const QString& path)
{
    QByteArray name = path.toUtf8();
    // The flags forbid network access and keep libxml2 from printing; the message is fetched from
    // the last error below.
    m_document.reset(
        xmlReadFile(name.constData(), nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
    if (!m_document) {
        const xmlError* failure = xmlGetLastError();
        m_error = failure && failure->message ? QString::fromUtf8(failure->message).trimmed()
                                              : QStringLiteral("cannot be read");
    }
}

xmlNode* XmlFile::root() const
{
    return m_document ? xmlDocGetRootElement(m_document.get()) : nullptr;
}

std::vector<xmlNode*> XmlFile::select(const QString& xpath) const
{
    std::vector<xmlNode*> nodes;
    if (!root())
        return nodes;
    std::unique_ptr<xmlXPathContext, XPathContextDeleter> context(xmlXPathNewContext(m_document.get()));
    // Relative expressions start at the root element, so "." selects it.
    context->node = root();
    QByteArray expression = xpath.toUtf8();
    std::unique_ptr<xmlXPathObject, XPathObjectDeleter> result(
        xmlXPathEvalExpression(toLibrary(expression), context.get()));
    // An invalid expression gives no result, and one such as count(//a) gives a number. Both end
    // as an empty list.
    if (!result || result->type != XPATH_NODESET || !result->nodesetval)
        return nodes;
    // The nodes belong to the document and not to the result object, so they remain usable once
    // that object is freed. Attributes and text nodes are dropped.
    for (int i = 0; i < result->nodesetval->nodeNr; ++i) {
        if (result->nodesetval->nodeTab[i]->type == XML_ELEMENT_NODE)
            nodes.push_back(result->nodesetval->nodeTab[i]);
    }
    return nodes;
}

std::optional<QString> XmlFile::value(const QString& elementPath, const QString& attribute) const
{
    // Only the first match is read. A missing element and a missing attribute both give nullopt.
    std::vector<xmlNode*> nodes = select(elementPath.isEmpty() ? QStringLiteral(".") : elementPath);
    if (nodes.empty())
        return std::nullopt;
    return attributeOf(nodes.front(), attribute);
}

std::optional<QString> attributeOf(xmlNode* element, const QString& name)
{
    QByteArray key = name.toUtf8();
    // Separates an absent attribute, which gives nullopt, from an empty one, which gives an empty
    // string.
    if (!xmlHasProp(element, toLibrary(key)))
        return std::nullopt;
    std::unique_ptr<xmlChar, TextDeleter> text(xmlGetProp(element, toLibrary(key)));
    return text ? fromLibrary(text.get()) : QString();
}

std::vector<std::pair<QString, QString>> attributesOf(xmlNode* element)
{
    std::vector<std::pair<QString, QString>> attributes;
    for (xmlAttr* attribute = element->properties; attribute; attribute = attribute->next) {
        QString name = fromLibrary(attribute->name);
        attributes.emplace_back(name, attributeOf(element, name).value_or(QString()));
    }
    return attributes;
}

QString nameOf(xmlNode* node)
{
    return fromLibrary(node->name);
}

QString textOf(xmlNode* element)
{
    // The content includes the text of nested elements, so <a>x<b>y</b></a> gives "xy".
    std::unique_ptr<xmlChar, TextDeleter> text(xmlNodeGetContent(element));
    return text ? fromLibrary(text.get()) : QString();
}

bool haveXmllint()
{
    return korvo::test::haveProgram("xmllint");
}

ToolRun runXmllint(const QStringList& arguments)
{
    QProcess process;
    // xmllint reports faults on the error channel; merging puts them into run.output.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral("xmllint"), arguments);
    ToolRun run;
    if (!process.waitForStarted() || !process.waitForFinished(kXmllintTimeoutMs)) {
        process.kill();
        // Waits for the killed process to end before the QProcess object is destroyed.
        process.waitForFinished();
        run.output = QStringLiteral("xmllint did not run: ") + process.errorString();
        return run;
    }
    run.output = QString::fromUtf8(process.readAll());
    // A crash is reported as -1, so it cannot be taken for success.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return run;
}

} // namespace korvo::shipped
