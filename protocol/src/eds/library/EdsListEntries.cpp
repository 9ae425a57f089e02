// The entries of the library list: the element templates, appending the
// File element of an analysed profile, removing entries, and the lookups.

#include "CUserRuleLoadEds.h"

#include "CEdsFileName.h"

#include "BaseHostMessages.h"
#include "CBaseLnkConfig.h"
#include "BaseGlobalEntry.h"

#include "UserParamRack.h"
#include "UserServices.h"

#include "CAppParamGroup.h"

#include <QList>

#include <memory>

namespace {

constexpr unsigned kParameterMissingText = 11231;
constexpr unsigned kCannotLoadText = 11094;
constexpr unsigned kBadTypeText = 11244;
constexpr unsigned kAddElementText = 11245;
constexpr unsigned kCannotWriteText = 11246;
// Byte limits handed to EdsAttribute: FindEdsListEntry compares file names cut to 49 bytes, while
// removal and the display names read up to 499.
constexpr int kNameLimit = 49;
constexpr int kLongNameLimit = 499;

// These templates go through FillListTemplate and not printf: %s and %d both take the next byte
// array, so only the order of the placeholders ties a value to its attribute.
constexpr char kRootTemplate[] = "<List_EDS XML_Version= \"%s\" Choice= \"%d\">\r\n"
                                 "  <Chassis/>\r\n"
                                 "  <Module/>\r\n"
                                 "</List_EDS>\r\n";
// Thirteen placeholders, matched by position to the thirteen values in AddEdsListEntry. An
// attribute added or moved here has to be added or moved there as well.
constexpr char kFileTemplate[] =
    "<File FileName= \"%s\" VendCode= \"%s\" VendName= \"%s\" Catalog= \"%s\" ProdType= \"%s\""
    " ProdTypeStr= \"%s\" ProdCode= \"%s\" MajRev= \"%s\" MinRev= \"%s\" Revision= \"%s\" ProdName= \"%s\""
    " ExternalID= \"%s\" EDS_Type= \"%d\"/>\r\n";
constexpr char kChassisTemplate[] = "<Chassis Width= \"%s\"/>\r\n";
constexpr char kRackTemplate[] = "<Chassis_Supported EDS_Name= \"%s\"  />\r\n";

// An Element owns a whole parsed document. It is released only after QRNXML_AddElement returned
// QRNXML_OK; on the other paths the deleter frees it.
struct ElementFree
{
    void operator()(QRNXML_ELEMENT* element) const { QRNXML_FreeElement(element, ""); }
};
using Element = std::unique_ptr<QRNXML_ELEMENT, ElementFree>;

// The template filled and parsed into a document; the parser's text goes
// to the host when it does not parse.
Element ParseTemplate(int id, const char* name, const QList<QByteArray>& values, int errorSize)
{
    // An unknown id yields an empty template, which is reported under the given name before
    // anything is parsed.
    const QByteArray templ = LoadListTemplate(id);
    if (templ.isEmpty()) {
        SendHostMessage(KelFormat(ProtocolString(kCannotLoadText), QString::fromLatin1(name)), 0);
        return nullptr;
    }
    // Zero-filled, so that the text has an end even when the parser writes nothing into it.
    // errorSize counts wide characters, not bytes.
    std::vector<wchar_t> error(static_cast<std::size_t>(errorSize), L'\0');
    Element document(QRNXML_LoadString(FillListTemplate(templ, values).constData(), error.data(), errorSize));
    if (!document)
        SendHostMessage(QString::fromWCharArray(error.data()), 0);
    return document;
}

// Hands GetEdsKeywordText's result back by value, so that the calls can stand directly in the
// value list of AddEdsListEntry.
QString Keyword(CAppParamGroup* profile, const char* section, const char* key)
{
    QString text;
    CUserRuleLoadEds::GetEdsKeywordText(QString::fromLatin1(section), QString::fromLatin1(key), text,
                                        profile);
    return text;
}

// The values land between double quotes in the templates, so a raw quote would end the attribute
// early. The conversion to 8-bit comes first because EscapeListValue works on bytes.
QByteArray Value(const QString& text)
{
    return EscapeListValue(ToAnsi(text));
}

// The slots a rack lets the module stand in: each in decimal, followed by
// one blank.
QByteArray LegalSlotText(const CUserParamRack& rack)
{
    // Slots 1 and 2 give "1 2 ", with the blank after the last slot kept. No legal slots give an
    // empty text.
    QByteArray text;
    for (quint32 slot : rack.GetLegalSlots())
        text += QByteArray::number(slot) + ' ';
    return text;
}

// One Chassis_Supported element per rack entry of the module: the library
// file name of the chassis it fits and its legal slots. A rack whose
// element cannot be made is left out, the others still go in.
void AddSupportedChassis(QRNXML_ELEMENT* chassis, CAppParamGroup* modular)
{
    CAppKeyPosition position = modular->GetStartPosition();
    while (CAppParam* child = modular->GetNextPtr(QStringLiteral("RACK*"), position)) {
        // The name pattern alone does not prove the class, so the cast goes through GetPtrClass
        // and a child it rejects is skipped.
        auto* rack =
            static_cast<CUserParamRack*>(CAppDynamic::GetPtrClass(CUserParamRack::GetThisClass(), child));
        if (!rack)
            continue;
        QString name;
        rack->GetEdsFileName(name);
        Element document = ParseTemplate(IDR_RACK_XML, "IDR_RACK_XML", {Value(name)}, 500);
        // The parser returns a document around the element. The attribute belongs on the child,
        // Chassis_Supported, while the document as a whole is what is passed to QRNXML_AddElement.
        QRNXML_ELEMENT* element = document ? document->child : nullptr;
        if (!element)
            continue;
        QRNXML_AddAttribute(element, "", "LegalSlot", LegalSlotText(*rack).constData());
        // Ownership moves to the chassis tree only on success; releasing earlier would leak the
        // document when the call fails.
        if (QRNXML_AddElement(chassis, "", document.get()) == QRNXML_OK)
            document.release();
        else
            SendHostMessage(ProtocolString(kCannotWriteText), 0);
    }
}

// Null when the profile has no MODULAR parameter. AddChassisPart takes that as a file without a
// chassis part and adds nothing.
CAppParamGroup* ModularGroup(CAppParamGroup* profile)
{
    CAppParam* found = nullptr;
    if (!profile->GetAt<CAppParam>(QStringLiteral("MODULAR"), found) || !found)
        return nullptr;
    return found->GetGroup();
}

void AddChassisPart(QRNXML_ELEMENT* file, CAppParamGroup* profile)
{
    CAppParamGroup* modular = ModularGroup(profile);
    if (!modular)
        return;
    QString width;
    modular->FindFmtValue(QStringLiteral("WIDTH"), width, nullptr);
    Element chassis = ParseTemplate(IDR_CHASSIS_XML, "IDR_CHASSIS_XML", {Value(width)}, 500);
    if (!chassis)
        return;
    QRNXML_ELEMENT* element = chassis->child;
    if (!element) {
        SendHostMessage(ProtocolString(kCannotWriteText), 0);
        return;
    }
    QString slot;
    // Written only when the profile has the value; GetChassisSlotInfo reads an absent
    // ConnectionSlot as slot 0.
    if (modular->FindFmtValue(QStringLiteral("CONNECTING_SLOT"), slot, nullptr))
        QRNXML_AddAttribute(element, "", "ConnectionSlot", ToAnsi(slot).constData());
    // The racks are hung under the chassis while it is still owned here, so the finished part
    // enters the File element in one step, and a failure frees the chassis together with its
    // racks.
    AddSupportedChassis(element, modular);
    if (QRNXML_AddElement(file, "", chassis.get()) == QRNXML_OK)
        chassis.release();
    else
        SendHostMessage(ProtocolString(kCannotWriteText), 0);
}

} // namespace

QByteArray LoadListTemplate(int id)
{
    switch (id) {
    case IDR_ROOT_XML:
        return kRootTemplate;
    case IDR_FILE_XML:
        return kFileTemplate;
    case IDR_CHASSIS_XML:
        return kChassisTemplate;
    case IDR_RACK_XML:
        return kRackTemplate;
    // The empty result is the error signal that ParseTemplate tests for.
    default:
        return QByteArray();
    }
}

// Replaces placeholders in one pass from left to right. Width= "%s" filled with 2 gives Width=
// "2". Placeholders without a value become empty and surplus values are ignored. Inserted values
// are not scanned again, so a product name holding %s keeps it.
QByteArray FillListTemplate(const QByteArray& text, const QList<QByteArray>& values)
{
    QByteArray out;
    qsizetype next = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Both letters are treated alike. A percent sign before another character, or at the end
        // of the text, is copied as it stands.
        if (text.at(i) == '%' && i + 1 < text.size() && (text.at(i + 1) == 's' || text.at(i + 1) == 'd')) {
            out += next < values.size() ? values.at(next++) : QByteArray();
            // Steps over the letter after the percent sign; the loop itself steps over only one
            // character.
            ++i;
            continue;
        }
        out += text.at(i);
    }
    return out;
}

// Each input byte is looked at once, so the ampersand of an entity just written is not escaped
// again: R&D becomes R&amp;D. EdsAttribute reverses this when the value is read.
QByteArray EscapeListValue(const QByteArray& text)
{
    QByteArray out;
    // Enough when nothing needs escaping; the text grows beyond it when entities are written.
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&apos;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// DEVICE and VENDCODE are looked up as DEVICE\VENDCODE, and an empty section means the key alone.
// The text is cleared first, so a null profile leaves it empty instead of keeping the caller's
// former text.
void CUserRuleLoadEds::GetEdsKeywordText(const QString& section, const QString& key, QString& text,
                                         CAppParamGroup* profile)
{
    text.clear();
    if (profile)
        profile->FindFmtValue(section.isEmpty() ? key : section + u'\\' + key, text, nullptr);
}

// Extends the tree in memory through g_pEdsList and does nothing without a list. No check for an
// entry of the same file name is made here, so the caller has to settle duplicates beforehand.
void CUserRuleLoadEds::AddEdsListEntry(CAppParamGroup* profile)
{
    if (!profile || !g_pEdsList)
        return;
    QString catalog;
    QString fileName;
    profile->FindFmtValue(QStringLiteral("INF_CATALOG"), catalog, nullptr);
    profile->FindFmtValue(QStringLiteral("INF_FILE_NAME"), fileName, nullptr);
    // The type selects the group the entry goes to, so a profile without EDS_TYPE is reported and
    // nothing is added.
    qint32 type = -1;
    if (!profile->GetValue<qint32>(QStringLiteral("EDS_TYPE"), type)) {
        OutputParamMessage(KelFormat(ProtocolString(kParameterMissingText), QStringLiteral("EDS_TYPE"),
                                     profile->GetName(nullptr, 1)),
                           0, profile);
        return;
    }
    // The order is that of the placeholders in kFileTemplate. The type is a number and needs no
    // escaping.
    const QList<QByteArray> values{Value(fileName),
                                   Value(Keyword(profile, "DEVICE", "VENDCODE")),
                                   Value(Keyword(profile, "DEVICE", "VENDNAME")),
                                   Value(catalog),
                                   Value(Keyword(profile, "DEVICE", "PRODTYPE")),
                                   Value(Keyword(profile, "DEVICE", "PRODTYPESTR")),
                                   Value(Keyword(profile, "DEVICE", "PRODCODE")),
                                   Value(Keyword(profile, "DEVICE", "MAJREV")),
                                   Value(Keyword(profile, "DEVICE", "MINREV")),
                                   Value(Keyword(profile, "FILE", "REVISION")),
                                   Value(Keyword(profile, "DEVICE", "PRODNAME")),
                                   Value(Keyword(profile, "MODULAR", "EXTERNALID")),
                                   QByteArray::number(type)};
    Element document = ParseTemplate(IDR_FILE_XML, "IDR_FILE_XML", values, 200);
    if (!document)
        return;
    const char* group = "List_EDS";
    // FindEdsListEntry searches the same two groups: chassis have their own, modules and devices
    // share Module.
    if (type == CEdsFileName::TYPE_CHASSIS) {
        group = "List_EDS\\Chassis";
    } else if (type == CEdsFileName::TYPE_MODULE || type == CEdsFileName::TYPE_DEVICE) {
        group = "List_EDS\\Module";
        // document->child is the File element. The chassis part is attached before the document is
        // passed to the list.
        AddChassisPart(document->child, profile);
    } else {
        SendHostMessage(KelFormat(ProtocolString(kBadTypeText), type), 0);
    }
    if (QRNXML_AddElement(g_pEdsList, group, document.get()) == QRNXML_OK)
        document.release();
    else
        SendHostMessage(ProtocolString(kAddElementText), 0);
}

void CUserRuleLoadEds::RemoveFromEdsList(CAppParam* profile)
{
    if (!profile)
        return;
    // Without a link of its own the rule uses the equipment list link to find the tree.
    CBaseLnkConfig* link = m_pLink ? m_pLink : GetEquipListLink();
    CAppCtrlTreeViewNode* node = link ? &link->GetTreeViewNode() : nullptr;
    CTreeCtrlInterface* tree = node ? node->GetTreeCtrl() : nullptr;
    HTREEITEM item = node ? node->FindParamItem(profile) : nullptr;
    if (tree && item) {
        // A branch of the tree stands for the entries below it, so these are removed first, by
        // recursion. Only the XML list changes here, not the tree control, so the walk over the
        // siblings stays valid.
        for (HTREEITEM child = tree->GetChildItem(item); child; child = tree->GetNextSiblingItem(child))
            RemoveFromEdsList(node->GetItemParam(child));
    }
    CAppParamGroup* group = profile->GetGroup();
    QString name;
    // A branch without a file name has no entry of its own and ends here, after its children were
    // handled.
    if (!group || !g_pEdsList || !group->GetValue<QString>(QStringLiteral("INF_FILE_NAME"), name))
        return;
    // The outer loop walks the groups under List_EDS and the inner one their File entries, so the
    // caller need not know the type.
    for (QRNXML_ELEMENT* list = QRNXML_GetFirstChild(g_pEdsList, "List_EDS"); list; list = list->next) {
        for (QRNXML_ELEMENT* entry = list->child; entry; entry = entry->next) {
            const auto listed = EdsAttribute(entry, "FileName", kLongNameLimit);
            // Case is ignored here, whereas FindEdsListEntry compares the bytes exactly.
            if (listed && FromAnsi(*listed).compare(name, Qt::CaseInsensitive) == 0) {
                QRNXML_RemoveElement(entry, "");
                // Returns at once because the loop must not step on from a removed element. One
                // call therefore removes at most one entry for the profile itself.
                return;
            }
        }
    }
}

void CUserRuleLoadEds::GetEdsEntryDisplayName(QString& text, QRNXML_ELEMENT* element, int catalog)
{
    text.clear();
    if (catalog == 1)
        text = FromAnsi(EdsAttribute(element, "Catalog", kLongNameLimit).value_or("")).trimmed();
    // A Catalog that is absent or holds only blanks is empty after trimming, so the product name
    // stands in for it.
    if (text.isEmpty())
        text = FromAnsi(EdsAttribute(element, "ProdName", kLongNameLimit).value_or(""));
}

void CUserRuleLoadEds::GetEdsEntryDisplayNameByOption(QString& text, QRNXML_ELEMENT* element)
{
    // Stays 0, which selects the product name, when there is no display option or it lacks the
    // value.
    qint32 catalog = 0;
    if (CAppParamGroup* options = GetDisplayOption())
        options->GetValue<qint32>(QStringLiteral("DISPLAY_CATALOG_PRODUCT"), catalog);
    GetEdsEntryDisplayName(text, element, catalog);
}

// Returns the first exact, case-sensitive match in the chosen group, or null. The element still
// belongs to the list, so the caller must not free it.
QRNXML_ELEMENT* CUserRuleLoadEds::FindEdsListEntry(const QString& name, int chassis)
{
    const QByteArray wanted = ToAnsi(name);
    QRNXML_ELEMENT* group =
        QRNXML_FindElement(g_pEdsList, chassis ? "List_EDS\\Chassis" : "List_EDS\\Module");
    for (QRNXML_ELEMENT* entry = group ? group->child : nullptr; entry; entry = entry->next) {
        const auto listed = EdsAttribute(entry, "FileName", kNameLimit);
        if (listed && *listed == wanted)
            return entry;
    }
    return nullptr;
}

void CUserRuleLoadEds::GetChassisSlotInfo(QRNXML_ELEMENT* element, int& slot, int& width)
{
    QRNXML_ELEMENT* chassis = QRNXML_FindElement(element, "Chassis");
    // An element without a Chassis part, or with unreadable numbers, counts as slot 0 with a width
    // of 1.
    slot = EdsAttributeInt(chassis, "ConnectionSlot").value_or(0);
    width = EdsAttributeInt(chassis, "Width").value_or(1);
}
