#pragma once
// The items form configTag.xml: the tree written as fixed lines of 8-bit
// text (ISO-8859-1, CR LF, a tab per level), and the topic names read back
// from a chosen XML file. Attribute values are written as they stand, but
// for what would break the document: '&', '<', '>' and '"' become entity
// references, characters ISO-8859-1 cannot hold become character
// references, and characters XML cannot hold become '?'.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace itembrowser {

class CVemoSymbApp;
class ItemTree;

inline constexpr char16_t kItemsXmlFile[] = u"configTag.xml";

// One attribute value as the file holds it.
QByteArray XmlAttributeValue(const QString& text);
// The whole file for the tree.
QByteArray ItemsXmlBytes(ItemTree& tree);
// The file's path: the configuration folder and configTag.xml.
QString ItemsXmlPath();

// Writes the file through a temporary one, so that a failed write keeps
// the previous file whole: 1 when written, else 0 (with the box
// "Impossible to open %s" when the file cannot be created).
int SaveXMLForm(CVemoSymbApp& app);

// Asks for an XML file and reads the "Name" of each "TOPIC" below its root;
// nothing when the dialog is cancelled or the file does not load. The file
// of the chosen name with the extension ".xml" is read, wherever it lies.
QStringList LoadXMLForm(CVemoSymbApp& app);

} // namespace itembrowser
