#pragma once
// What the shipped-file tests share: where the sources, the installed copies
// and the test data are, a small reader of XML files over libxml2 (element
// paths and attributes, as the programs read them), and a run of xmllint.

#include <libxml/tree.h>

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace korvo::shipped {

// resources/ of the source tree, its tests/data, and the programs' folder of
// the build with the files it installed there.
QString resourcesFolder();
QString testDataFolder();
QString programFolder();
QString installedSeedFolder();

// The installed console files, the diagnostic scanner's fixture and the
// test-only schemas.
enum class Shipped {
    ConsoleInfo,
    ConsoleCustom,
    ConsoleCustomSchema,
    HardwareFile,
    ScannerFixture,
    ConsoleInfoTestSchema,
    HardwareTestSchema,
};
QString pathOf(Shipped file);

struct DocDeleter
{
    void operator()(xmlDoc* document) const { xmlFreeDoc(document); }
};

// One parsed file; empty when it is not well formed (the parser's first
// message is kept).
class XmlFile
{
public:
    explicit XmlFile(const QString& path);

    bool isLoaded() const { return m_document != nullptr; }
    const QString& error() const { return m_error; }
    xmlNode* root() const;

    // The elements an XPath expression selects from the root element.
    std::vector<xmlNode*> select(const QString& xpath) const;
    // The attribute of the element at the path relative to the root element
    // (the root itself for an empty path); nothing when either is missing.
    std::optional<QString> value(const QString& elementPath, const QString& attribute) const;

private:
    std::unique_ptr<xmlDoc, DocDeleter> m_document;
    QString m_error;
};

// The attribute of an element, nothing when it has none of that name.
std::optional<QString> attributeOf(xmlNode* element, const QString& name);
// Every attribute of an element as name and value, in document order.
std::vector<std::pair<QString, QString>> attributesOf(xmlNode* element);
QString nameOf(xmlNode* node);
// The text inside an element, its descendants' included.
QString textOf(xmlNode* element);

struct ToolRun
{
    int exitCode = -1;
    QString output; // standard output and error together
};

bool haveXmllint();
ToolRun runXmllint(const QStringList& arguments);

} // namespace korvo::shipped
