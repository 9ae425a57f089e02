// Writing configTag.xml and reading topic names back.

#include "ItemXmlForm.h"

#include "CVemoSymbApp.h"
#include "ItemBrowserHost.h"
#include "ItemBrowserTexts.h"
#include "ItemStoreNames.h"
#include "ItemTree.h"

#include "CAppFormat.h"
#include "CAppToolsXML.h"
#include "CAppToolsXMLDocument.h"
#include "CAppToolsXMLElement.h"
#include "CAppToolsXMLListElement.h"
#include "CAppVariant.h"

#include <QFileInfo>
#include <QSaveFile>

namespace itembrowser {

namespace {

// Writes the item tree as XML and reads topic names back from such a file. Saving makes sure the
// tree is built, walks topics, modules and items from the top down into one byte buffer, and gives
// that buffer to a QSaveFile whose commit puts it in place. The markup is put together by hand, so
// attribute texts pass through XmlAttributeValue, which keeps the quoting and the declared
// encoding valid. Loading goes through the framework's XML classes instead, returns names only and
// enters nothing it reads into the tree.
constexpr char kLineEnd[] = "\r\n";
const QString kOpenFilter = QStringLiteral("XML Files (*.xml)|*.xml|All Files (*.*)|*.*||");
const QString kDefaultExtension = QStringLiteral("xml");
const QString kTopicElement = QStringLiteral("TOPIC");
const QString kNameAttribute = QStringLiteral("Name");

// Leaves out most control codes, the surrogate range and 0xFFFE and 0xFFFF. XmlAttributeValue
// relies on the last of these: it passes 0xFFFF for half a surrogate pair to have it refused here.
bool IsXmlCharacter(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

// Takes a whole code point, so surrogate pairs must be joined before the call.
void AppendCharacter(QByteArray& out, char32_t c)
{
    switch (c) {
    case U'&':
        out += "&amp;";
        return;
    case U'<':
        out += "&lt;";
        return;
    case U'>':
        out += "&gt;";
        return;
    case U'"':
        out += "&quot;";
        return;
    default:
        break;
    }
    // This test has to come before the 8-bit one, or a control code such as 0x01 would go out as a
    // raw byte. Up to 0xFF the ISO-8859-1 byte equals the code point, so U+00E9 becomes the byte
    // E9, while U+20AC becomes "&#8364;".
    if (!IsXmlCharacter(c))
        out += '?';
    else if (c <= 0xFF)
        out += char(c);
    else
        out += "&#" + QByteArray::number(uint(c)) + ';';
}

// Ends every line with CR LF, the last one included. The depth comes from the caller; nothing here
// tracks open elements.
class Lines
{
public:
    void Add(int tabs, const QByteArray& line)
    {
        m_bytes += QByteArray(tabs, '\t');
        m_bytes += line;
        m_bytes += kLineEnd;
    }
    const QByteArray& Bytes() const { return m_bytes; }

private:
    QByteArray m_bytes;
};

// ` Name = "value"`, the value as the file holds it.
QByteArray Attribute(const char* name, const QString& value)
{
    return QByteArray(" ") + name + " = \"" + XmlAttributeValue(value) + '"';
}

QByteArray Attribute(const char* name, int32_t value)
{
    return Attribute(name, QString::number(value));
}

// Adds no check of its own: the group's own name is the item's name, and the other values are
// looked up by key.
void AddItem(Lines& lines, CAppParamGroup& item)
{
    lines.Add(3, "<ITEM" + Attribute("Name", item.GetName()) +
                     Attribute("Syntaxe", ItemTree::Text(item, key::kSyntaxe)) +
                     Attribute("Offset", ItemTree::Number(item, key::kOffset)) + "/>");
}

void AddModule(Lines& lines, CAppParamGroup& module)
{
    lines.Add(2, "<MODULE" + Attribute("Tag_name_root", ItemTree::Text(module, key::kTagNameRoot)) +
                     Attribute("IDModule", module.GetName()) +
                     Attribute("InputSize", ItemTree::Number(module, key::kInputSize)) +
                     Attribute("OutputSize", ItemTree::Number(module, key::kOutputSize)) + ">");
    // GetNextPtr moves the position on as it hands out an entry, so the loop header has no step.
    // Entries without a group are passed over, and a module without an item list still gets its
    // closing tag.
    if (CAppParamGroup* items = ItemTree::ChildGroup(module, key::kListItem))
        for (CAppKeyPosition position = items->GetStartPosition(); position;)
            if (CAppParam* item = items->GetNextPtr(position); item && item->GetGroup())
                AddItem(lines, *item->GetGroup());
    lines.Add(2, "</MODULE>");
}

// Has the same shape as AddModule one level up, so a topic without modules is written as an empty
// pair of tags.
void AddTopic(Lines& lines, CAppParamGroup& topic)
{
    lines.Add(1, "<TOPIC" + Attribute("Name", topic.GetName()) +
                     Attribute("Card", ItemTree::Number(topic, key::kCard)) +
                     Attribute("Channel", ItemTree::Number(topic, key::kChan)) +
                     Attribute("Equipement", ItemTree::Number(topic, key::kEquip)) +
                     Attribute("RefreshPeriod", ItemTree::Number(topic, key::kRefreshPeriod)) +
                     Attribute("Actif", ItemTree::Number(topic, key::kActif)) + ">");
    if (CAppParamGroup* modules = ItemTree::ChildGroup(topic, key::kListModule))
        for (CAppKeyPosition position = modules->GetStartPosition(); position;)
            if (CAppParam* module = modules->GetNextPtr(position); module && module->GetGroup())
                AddModule(lines, *module->GetGroup());
    lines.Add(1, "</TOPIC>");
}

// Points the framework's XML folder at the chosen file's folder while it is
// read: the document wrapper joins that folder to every name it loads.
class ChosenFolderScope
{
public:
    // The old folder is saved in the initializer, before the body replaces it. The destructor puts
    // it back even when a load throws, which matters because the folder is static state that
    // outlives the read.
    explicit ChosenFolderScope(const QString& folder) : m_strSaved(CAppToolsXML::GetPath())
    {
        CAppToolsXML::SetPath(folder);
    }
    ~ChosenFolderScope() { CAppToolsXML::SetPath(m_strSaved); }
    // A copy would restore the folder a second time, possibly over a newer setting.
    ChosenFolderScope(const ChosenFolderScope&) = delete;
    ChosenFolderScope& operator=(const ChosenFolderScope&) = delete;

private:
    QString m_strSaved;
};

// The chosen file's name without its extension and the dot.
QString WithoutExtension(const QFileInfo& file)
{
    // Cuts at the last dot only: "plant.v2.xml" gives "plant.v2", and a name without a dot stays
    // whole.
    const QString name = file.fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? name : name.left(dot);
}

QStringList TopicNames(const QString& chosen)
{
    QStringList names;
    const QFileInfo file(chosen);
    // Declared before the document so that the folder is set when Load runs and is restored only
    // after the XML objects are gone.
    ChosenFolderScope folder(file.absolutePath() + u'/');
    CAppToolsXML::Document document;
    if (!document.Load(WithoutExtension(file), nullptr))
        return names;
    CAppToolsXML::Element root;
    document.GetRootElt(root);
    if (root == 0)
        return names;
    CAppToolsXML::ListElement topics;
    if (!root.Select(kTopicElement, topics))
        return names;
    for (int index = 0; index < topics.GetCount(); ++index) {
        CAppToolsXML::Element topic;
        topics.GetAt(index, topic);
        CAppVariant value;
        // A topic without the attribute is left out, so the list can be shorter than the number of
        // topics.
        if (topic.GetAttribut(kNameAttribute, value))
            names.append(value.ToString());
    }
    return names;
}

} // namespace

// Walks UTF-16 units and joins each surrogate pair into one code point: D83D DE00 becomes 0x1F600
// and is written as "&#128512;".
QByteArray XmlAttributeValue(const QString& text)
{
    QByteArray out;
    for (qsizetype at = 0; at < text.size(); ++at) {
        const QChar unit = text.at(at);
        // The length is tested before the next unit is read, so a high surrogate at the very end
        // falls to the other branch.
        if (unit.isHighSurrogate() && at + 1 < text.size() && text.at(at + 1).isLowSurrogate()) {
            AppendCharacter(out, QChar::surrogateToUcs4(unit, text.at(at + 1)));
            ++at;
        } else {
            // A surrogate without its partner is no character.
            AppendCharacter(out, unit.isSurrogate() ? char32_t(0xFFFF) : char32_t(unit.unicode()));
        }
    }
    return out;
}

QByteArray ItemsXmlBytes(ItemTree& tree)
{
    Lines lines;
    // The encoding named here must match the bytes AppendCharacter writes raw; changing one means
    // changing the other. An empty tree gives this line and the two list tags.
    lines.Add(0, R"(<?xml version="1.0" encoding="ISO-8859-1" standalone="yes"?>)");
    lines.Add(0, "<TOPICSLIST>");
    CAppParamGroup& topics = tree.TopicList();
    for (CAppKeyPosition position = topics.GetStartPosition(); position;)
        if (CAppParam* topic = topics.GetNextPtr(position); topic && topic->GetGroup())
            AddTopic(lines, *topic->GetGroup());
    lines.Add(0, "</TOPICSLIST>");
    return lines.Bytes();
}

// The parts are joined without a separator, so the folder text has to end with its own.
QString ItemsXmlPath()
{
    return itemstore::StoreFolderAnsi(itemstore::kConfigFolderParam) + QString::fromUtf16(kItemsXmlFile);
}

int SaveXMLForm(CVemoSymbApp& app)
{
    // ItemsXmlBytes writes whatever the tree holds, so the tree must be built before it is called.
    app.BuildTreeIfNeeded();
    const QString path = ItemsXmlPath();
    QSaveFile file(path);
    // Only this failure shows a box; a failed write, flush or commit just returns 0.
    if (!file.open(QIODevice::WriteOnly)) {
        CurrentItemBrowserHost().ShowMessage(KelFormat(QString::fromUtf16(kCannotOpenText), path),
                                             QString::fromUtf16(kLibraryCaption), browserbox::kOk);
        return 0;
    }
    const QByteArray bytes = ItemsXmlBytes(app.Tree());
    // A write that fails while the buffer is flushed at the commit would
    // not stop the commit: the buffer is flushed, and checked, first.
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        file.cancelWriting();
        return 0;
    }
    return file.commit() ? 1 : 0;
}

QStringList LoadXMLForm(CVemoSymbApp& app)
{
    const QString chosen = CurrentItemBrowserHost().OpenFileName(kOpenFilter, kDefaultExtension);
    if (chosen.isEmpty())
        return QStringList();
    // Reached only after a file was chosen, so cancelling does not cause a build. It stands
    // outside the try block, so a fault while building goes on to the caller instead of looking
    // like an unreadable file.
    app.BuildTreeIfNeeded();
    try {
        return TopicNames(chosen);
    } catch (...) {
        // A file that does not load ends the reading without a word.
        return QStringList();
    }
}

} // namespace itembrowser
