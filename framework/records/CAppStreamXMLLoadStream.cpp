/*
 * Turns the definitions of an XML description file into parameter objects. A stream enters the
 * static list, takes its document from the shared cache or reads it, and on a first reading turns
 * the Resources elements into profiles. GetParam then finds a definition by key, and ReadParam
 * makes the object its tag calls for, fills it through a LoadRecord and applies the attributes. A
 * reference comes back to GetParam, on this stream or on a new one for the named file. Streams
 * made from a parent share its cache, schemas, resources and reference chain, so a loop that
 * passes through several files is still noticed.
 */
#include "CAppStreamXMLLoadStream.h"

#include "CAppDebug.h"
#include "CAppDebugLogger.h"
#include "CAppDynamic.h"
#include "CAppException.h"
#include "CAppParamArray.h"
#include "CAppParamGroup.h"
#include "CAppParamListKey.h"
#include "CAppParamValue.h"
#include "CAppResources.h"
#include "CAppStreamXMLLoadRecord.h"
#include "CAppToolsXMLListElement.h"
#include "CAppVariant.h"

#include <QStringList>

#include <memory>
#include <utility>
#include <vector>

namespace {
constexpr unsigned kReferenceNotFoundText = 57780;
constexpr unsigned kBadTagText = 57781;
constexpr unsigned kUnknownTypeText = 57782;
constexpr unsigned kReferenceErrorText = 57783;
constexpr unsigned kBadPointerText = 57811;

// The definition a reference with a file and without a key names.
const QString kDefaultReference = QStringLiteral("SYS_ROOT");

// What an element's tag makes.
enum class TagKind { Param, Group, Value, ListKey, Dummy, Reference, Unknown };

TagKind KindOfTag(const QString& tag)
{
    static const std::pair<const char*, TagKind> kTags[] = {
        {"Param", TagKind::Param},        {"Group", TagKind::Group},        {"Link", TagKind::Group},
        {"Page", TagKind::Group},         {"Resources", TagKind::Group},    {"Define", TagKind::Value},
        {"ListKey", TagKind::ListKey},    {"Filter", TagKind::ListKey},     {"Dummy", TagKind::Dummy},
        {"ParamRef", TagKind::Reference}, {"DummyRef", TagKind::Reference},
    };
    for (const auto& [name, kind] : kTags) {
        if (tag.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return kind;
    }
    return TagKind::Unknown;
}

// The text of the attribute, and whether the element has it.
bool Attribute(const CAppToolsXML::Element& element, const QString& name, QString& text)
{
    // The text stays untouched when the attribute is missing, so a caller's initial value
    // survives. An attribute that is present but empty returns true with an empty text.
    CAppVariant value;
    if (!element.GetAttribut(name, value))
        return false;
    text = value.ToString();
    return true;
}

// A referenced file must be a file of the XML folder: no absolute path, no
// step out of the folder.
bool IsFileOfTheFolder(const QString& name)
{
    if (name.isEmpty() || name.startsWith(u'/') || name.startsWith(u'\\') || name.contains(u':'))
        return false;
    // Backslashes become slashes first, so that "a\..\b" splits into "a", ".." and "b" and is
    // refused. A name such as "a..b" passes, because its dots are not a whole part.
    const QStringList parts = QString(name).replace(u'\\', u'/').split(u'/');
    return !parts.contains(QStringLiteral(".."));
}

// The name of a file without its folder.
QString FileNameOf(const QString& name)
{
    // lastIndexOf gives -1 for a separator that is absent, so the larger result is the last
    // separator of either sort. For "sub/MAIN" the cut is 3 and the name "MAIN"; with no separator
    // the name is returned whole.
    const qsizetype cut = std::max(name.lastIndexOf(u'/'), name.lastIndexOf(u'\\'));
    return cut < 0 ? name : name.mid(cut + 1);
}
} // namespace

// The definitions being built, outermost first: meeting one of them again
// would build it forever.
struct CAppStreamXML::LoadStream::ReferenceChain
{
    // Loops are recognised by document and key. The file text serves the message alone: it has
    // lost its folder, so files of the same name in two folders would look equal.
    struct Link
    {
        QString document;
        QString file;
        QString key;
    };
    std::vector<Link> active;

    // Gives the path for the loop message, ending with the definition met again, for example
    // "A.XML:K1 > B.XML:K2 > A.XML:K1".
    QString Text(const Link& last) const
    {
        QStringList links;
        for (const Link& link : active)
            links.append(link.file + u':' + link.key);
        links.append(last.file + u':' + last.key);
        return links.join(QStringLiteral(" > "));
    }
};

CAppPtrInArray<CAppStreamXML::LoadStream> CAppStreamXML::LoadStream::m_pAutoDelete(1);

CAppStreamXML::LoadStream::LoadStream(const QString& name, CAppResources* resources, DocumentCache* documents,
                                      CAppToolsXML::SchemaCollection* schemas)
    : m_strName(FileNameOf(name)), m_strDocument(name.toUpper()), m_pResources(resources),
      m_pSchemas(schemas), m_pDocuments(documents), m_pChain(std::make_shared<ReferenceChain>())
{
    // Checked before the stream registers, so a refused stream leaves no trace in the list. Null
    // resources are allowed: LoadResources then does nothing.
    if (!documents || !schemas)
        KEL_THROW(kBadPointerText);
    RegisterAndLoad(name);
}

CAppStreamXML::LoadStream::LoadStream(const QString& name, LoadStream* parent)
    : m_strName(FileNameOf(name)), m_strDocument(name.toUpper())
{
    if (!parent)
        KEL_THROW(kBadPointerText);
    m_pResources = parent->m_pResources;
    m_pSchemas = parent->m_pSchemas;
    m_pDocuments = parent->m_pDocuments;
    m_pChain = parent->m_pChain;
    RegisterAndLoad(name);
}

CAppStreamXML::LoadStream::~LoadStream() = default;

void CAppStreamXML::LoadStream::RegisterAndLoad(const QString& name)
{
    // Registration comes before loading because reading the Resources can create further streams,
    // which then stand after this one. That is also why the cleanup below searches the list
    // instead of removing its last entry.
    m_pAutoDelete.Add(this);
    try {
        Load(name);
    } catch (...) {
        // The object goes away with the exception: the list must not keep it.
        for (int i = m_pAutoDelete.GetSize() - 1; i >= 0; --i) {
            if (m_pAutoDelete.GetAt(i) == this)
                m_pAutoDelete.RemoveAt(i);
        }
        throw;
    }
}

int CAppStreamXML::LoadStream::GetCount()
{
    return m_pAutoDelete.GetSize();
}

void CAppStreamXML::LoadStream::RemoveAll(int deleteStreams)
{
    while (m_pAutoDelete.GetSize() > 0) {
        // The pointer leaves the list before the stream is deleted, so the list holds no dangling
        // entry. Without deletion, the streams are left to whoever else holds them.
        LoadStream* stream = m_pAutoDelete.RemoveAt(m_pAutoDelete.GetSize() - 1);
        if (deleteStreams)
            delete stream;
    }
}

void CAppStreamXML::LoadStream::RemoveFrom(int position)
{
    // A negative position counts as 0 and empties the list. With five streams and position 2,
    // those at 4, 3 and 2 are deleted and the first two stay.
    while (m_pAutoDelete.GetSize() > std::max(position, 0))
        delete m_pAutoDelete.RemoveAt(m_pAutoDelete.GetSize() - 1);
}

QString CAppStreamXML::LoadStream::GetFileName() const
{
    return m_strName + QStringLiteral(".XML");
}

void CAppStreamXML::LoadStream::Load(const QString& name)
{
    const QString cacheKey = name.toUpper();
    // A cached document supplies just its root. Its Resources were handled by the stream that
    // inserted it, and reading them again would meet the profiles it had already made.
    if (CAppToolsXML::Document* cached = m_pDocuments->GetAt(cacheKey)) {
        cached->GetRootElt(m_root);
        return;
    }
    auto document = std::make_unique<CAppToolsXML::Document>();
    CAppToolsXML::Document* held = document.get();
    // The document must be in the cache before LoadResources runs: a profile may refer back to
    // this file, and the new stream then has to find the document instead of starting over. Until
    // the insertion succeeds the unique_ptr owns the document; afterwards it belongs to the cache.
    if (!m_pDocuments->InsertAfter(cacheKey, held, nullptr))
        KEL_THROW(kBadPointerText);
    document.release();
    held->Load(name, m_pSchemas);
    held->GetRootElt(m_root);
    if (m_root == 0)
        KEL_THROW(kBadPointerText);
    LoadResources();
}

void CAppStreamXML::LoadStream::LoadResources()
{
    if (!m_pResources)
        return;
    CAppToolsXML::ListElement profiles;
    if (!m_root.Select(QStringLiteral("./Resources"), profiles))
        return;
    // A profile is not part of the definition whose reference made this
    // file be read: it starts a chain of its own.
    std::vector<ReferenceChain::Link> outer = std::exchange(m_pChain->active, {});
    try {
        for (int i = 0; i < profiles.GetCount(); ++i) {
            CAppToolsXML::Element element;
            profiles.GetAt(i, element);
            QString name;
            Attribute(element, QStringLiteral("Profile"), name);
            LoadProfile(element, name);
        }
    } catch (...) {
        // The outer links must return on failure too, since the GetParam calls that pushed them
        // still have to pop them.
        m_pChain->active = std::move(outer);
        throw;
    }
    m_pChain->active = std::move(outer);
}

void CAppStreamXML::LoadStream::LoadProfile(CAppToolsXML::Element& element, const QString& name)
{
    // A profile that exists stays as it is: code holds pointers into it,
    // and what was added to it since must not go. The element is still read,
    // so that its faults are reported, and then dropped.
    std::unique_ptr<CAppParamGroup> dropped;
    CAppParamGroup* profile = nullptr;
    if (m_pResources->TakenProfile(name)) {
        CAppDebug::Logger* logger = CAppDebug::GetLogger();
        logger->Info(QStringLiteral(__FILE__), __LINE__);
        logger->Trace(
            QStringLiteral("Profile %s already exists: its Resources element on file:%s is dropped"), name,
            GetFileName());
        dropped = std::make_unique<CAppParamGroup>();
        profile = dropped.get();
    } else {
        profile = m_pResources->CreateProfile(name);
    }
    // The record points to the profile. Being declared after the dropped group, it is destroyed
    // before it.
    LoadRecord record(this, element, profile);
    profile->Serialize(&record);
}

void CAppStreamXML::LoadStream::GetParam(CAppParam*& param, const QString& key)
{
    GetParam(param, key, nullptr);
}

void CAppStreamXML::LoadStream::GetParam(CAppParam*& param, const QString& key,
                                         const CAppToolsXML::Element* reference)
{
    const QString upperKey = key.toUpper();
    CAppToolsXML::Element definition;
    // The path looks at direct children of the document element whatever their tag, and compares
    // Key with the upper-case key.
    if (!m_root.Select(QStringLiteral("./*[@Key = \"") + upperKey + QStringLiteral("\"]"), definition))
        KEL_THROW(kReferenceNotFoundText, upperKey, GetFileName());

    const ReferenceChain::Link link{m_strDocument, GetFileName(), upperKey};
    // The chain holds just the definitions still being built. Two sibling references to one
    // definition are therefore fine, while K1 leading to K2 and back to K1 raises. The line in the
    // message is 0 when no reference element led here.
    for (const ReferenceChain::Link& active : m_pChain->active) {
        if (active.document == link.document && active.key == link.key)
            KEL_THROW(
                QStringLiteral("Reference loop : %s on file : %s refers to itself through the reference at "
                               "line %d (%s)"),
                upperKey, GetFileName(), reference ? reference->GetLineNumber() : 0, m_pChain->Text(link));
    }
    // Push and pop must stay paired on both ways out. A link left behind would make a later use of
    // the same definition look like a loop.
    m_pChain->active.push_back(link);
    try {
        ReadParam(param, definition);
    } catch (...) {
        m_pChain->active.pop_back();
        throw;
    }
    m_pChain->active.pop_back();
}

void CAppStreamXML::LoadStream::ReadParam(CAppParam*& param, CAppToolsXML::Element& element)
{
    const QString tag = element.GetName();
    const TagKind kind = KindOfTag(tag);
    QString data;
    // Presence alone decides, even with an empty Data: the Dummy becomes a plain CAppParam with it
    // and a CAppParamArray without it. The text itself is not used.
    const bool hasData = kind == TagKind::Dummy && Attribute(element, QStringLiteral("Data"), data);
    switch (kind) {
    case TagKind::Unknown:
        KEL_THROW(kBadTagText, tag);
    case TagKind::Reference:
        ReadReference(param, element, tag);
        return;
    case TagKind::Param: {
        QString type;
        // Without a Type the caller's object is kept and filled, so a null pointer then raises at
        // the check below the switch. With a Type, the pointer changes only once the creation has
        // succeeded.
        if (Attribute(element, QStringLiteral("Type"), type)) {
            const QString className = CAppDynamic::GetClassByAlias(type, QStringLiteral("Param "));
            CAppParam* created = nullptr;
            if (!CAppDynamic::CreateByName<CAppParam>(created, className) || !created)
                KEL_THROW(kUnknownTypeText, className);
            param = created;
        }
        break;
    }
    case TagKind::Group:
        param = new CAppParamGroup;
        break;
    case TagKind::Value:
        param = new CAppParamValue;
        break;
    case TagKind::ListKey:
        param = new CAppParamListKey;
        break;
    case TagKind::Dummy:
        if (hasData)
            param = new CAppParam;
        else
            param = new CAppParamArray;
        break;
    }
    if (!param)
        KEL_THROW(kBadPointerText);
    // The caller's pointer already holds the new object here, so it stays reachable there if
    // filling it raises.
    LoadRecord record(this, element, param);
    param->Serialize(&record);
    // Attributes come after the members, so they win where both set the same thing.
    ReadAttribut(param, element);
    if (kind == TagKind::Dummy)
        param->ModifyFlags(0, hasData ? CAppParam::FLAG_HIDDEN | CAppParam::FLAG_NO_RAW_DATA
                                      : CAppParam::FLAG_HIDDEN);
}

void CAppStreamXML::LoadStream::ReadReference(CAppParam*& param, CAppToolsXML::Element& element,
                                              const QString& tag)
{
    QString file;
    QString key;
    const bool hasKey = Attribute(element, QStringLiteral("Ref"), key);
    LoadStream* stream = this;
    if (Attribute(element, QStringLiteral("File"), file)) {
        if (!IsFileOfTheFolder(file))
            KEL_THROW(
                QStringLiteral("The file %s named by the reference at line %d on file : %s is not a file of "
                               "the XML folder"),
                file, element.GetLineNumber(), GetFileName());
        // The static list owns the new stream, so it is not deleted here and outlives the
        // reference.
        stream = new LoadStream(file, this);
        if (!hasKey)
            key = kDefaultReference;
    } else if (!hasKey) {
        KEL_THROW(kReferenceErrorText, tag);
    }
    // The reference element goes along so that a loop message can give its line. Its attributes
    // are applied after those of the definition: a reference with its own Name renames the object
    // built for it, and the definition in the file is unchanged.
    stream->GetParam(param, key, &element);
    ReadAttribut(param, element);
}

void CAppStreamXML::LoadStream::ReadAttribut(CAppParam* param, CAppToolsXML::Element& element)
{
    // Attributes that are absent leave the parameter as it is, while an empty one is still
    // applied. Parent has no effect when the parameter gives no group.
    if (!param)
        KEL_THROW(kBadPointerText);
    QString text;
    if (Attribute(element, QStringLiteral("Name"), text))
        param->SetName(text);
    if (Attribute(element, QStringLiteral("Value"), text))
        param->SetVariant(CAppVariant(text));
    if (Attribute(element, QStringLiteral("Alias"), text))
        param->SetAlias(text);
    if (Attribute(element, QStringLiteral("Help"), text))
        param->SetHelp(text);
    if (Attribute(element, QStringLiteral("Flags"), text))
        param->ModifyFlags(0, CAppVariant(text).ToULong());
    if (Attribute(element, QStringLiteral("Key"), text))
        param->SetKey(text);
    if (Attribute(element, QStringLiteral("Parent"), text)) {
        if (CAppParamGroup* group = param->GetGroup())
            group->SetRef(text);
    }
}
