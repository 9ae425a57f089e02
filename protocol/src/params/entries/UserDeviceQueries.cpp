/*
 * Answers questions about device nodes by reading values at key paths below them, mostly through
 * ReadValue and ChildGroup, which turn a missing node, key or value into false or null. The path
 * collectors build on that: each word found in a connection path goes through GetReferencedGroup,
 * which picks the node whose group is searched and may rewrite the word first. The slot and name
 * queries clear their text at the start, so an empty text means that nothing was found. The
 * library checks join a name to the library folder and report a failure in a message box
 * themselves.
 */
#include "UserDeviceQueries.h"

#include "CAppDynamic.h"
#include "CAppParamGroup.h"
#include "CAppResources.h"
#include "CAppTools.h"
#include "TextCodec.h"
#include "UserParamConnection.h"
#include "BaseConfigModel.h"
#include "BaseEdsServices.h"
#include "BaseDllRules.h"
#include "BaseFolders.h"
#include "BaseGlobalEntry.h"
#include "BaseHostMessages.h"
#include "CBaseLnkConfig.h"
#include "UserParamHelpers.h"
#include "UserConfigKeys.h"
#include "UserTreeWalk.h"
#include "CAppParamEnumSingle.h"

#include <QFile>

#include <fstream>

namespace {

constexpr unsigned kOpenFailedText = 11095;
constexpr unsigned kRequiredFileText = 11421;
constexpr unsigned kEmptySlotText = 11308;
constexpr unsigned kUnknownChassisText = 11314;
constexpr unsigned kUnknownModuleText = 11309;
constexpr unsigned kBoxError = 0x10;

CAppParamGroup* QueriesAsGroup(CAppParam* param)
{
    return param ? param->GetGroup() : nullptr;
}

// Null comes back for a null node, a node that is no group, an absent key and a child that is no
// group, so callers can pass a doubtful node and test only the result.
CAppParamGroup* ChildGroup(CAppParam* node, const QString& key)
{
    CAppParamGroup* group = QueriesAsGroup(node);
    CAppParam* found = nullptr;
    if (!group || !group->GetAt(key, found))
        return nullptr;
    return QueriesAsGroup(found);
}

// A read that throws counts as a failed read, like one that returns false, so callers need no try
// block of their own.
template <typename T> bool ReadValue(CAppParam* node, const QString& path, T& value)
{
    CAppParamGroup* group = QueriesAsGroup(node);
    try {
        return group && group->GetValue(path, value);
    } catch (...) {
        return false;
    }
}

int FlagIsSet(CAppParam* device, const QString& key)
{
    qint32 value = 0;
    // Only a stored 1 sets the flag; an absent key and any other number give 0.
    return ReadValue(device, key, value) && value == 1 ? 1 : 0;
}

QString LibraryPath(const QString& name)
{
    return GetEdsLibraryPath() + name;
}

// A name from a channel file or the library list names a file of the
// library folder itself, nothing above or beside it.
bool IsPlainFileName(const QString& name)
{
    // The colon is refused as well because on Windows it can introduce a drive or a stream name.
    return !name.isEmpty() && !name.contains(u'/') && !name.contains(u'\\') &&
           !name.contains(QStringLiteral("..")) && !name.contains(u':');
}

} // namespace

namespace {

char16_t AsciiUpper(char16_t c)
{
    return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c;
}

// Whether the text, upper-cased, contains the upper-case mark; for ASCII
// text only.
bool ContainsAsciiUpper(QStringView text, QLatin1String mark)
{
    const qsizetype length = mark.size();
    // A text shorter than the mark never enters the loop, so no index can pass its end.
    for (qsizetype start = 0; start + length <= text.size(); ++start) {
        qsizetype i = 0;
        while (i < length &&
               AsciiUpper(text[start + i].unicode()) == static_cast<char16_t>(mark[i].unicode()))
            ++i;
        if (i == length)
            return true;
    }
    return false;
}

} // namespace

quint8 ClassifyFieldKind(const QString& text)
{
    struct Mark
    {
        const char* text;
        quint8 kind;
    };
    // The order decides when several marks fit: "Param1 Param2" holds a blank but gives 2, since
    // PARAM is tried first. The blank stands for a byte list such as "01 FF" only because the text
    // is trimmed before; " 5 " has no inner blank and gives 1.
    static constexpr Mark kMarks[] = {{"PARAM", 2},      {"ASSEM", 3},    {"VARIANT", 5}, {" ", 4},
                                      {"EXTERNALID", 6}, {"SLOTMASK", 7}, {"RACKSIZE", 8}};
    if (IsAsciiText(text)) {
        // ASCII text upper-cases letter by letter: no copy is needed.
        const QStringView trimmed = QStringView(text).trimmed();
        if (trimmed.isEmpty())
            return 0;
        for (const Mark& mark : kMarks)
            if (ContainsAsciiUpper(trimmed, QLatin1String(mark.text)))
                return mark.kind;
        return 1;
    }
    // Outside ASCII, a letter can upper-case to an ASCII one or to several letters, so the whole
    // text is converted before the search.
    const QString upper = text.trimmed().toUpper();
    if (upper.isEmpty())
        return 0;
    for (const Mark& mark : kMarks)
        if (upper.contains(QLatin1String(mark.text)))
            return mark.kind;
    return 1;
}

// The reference is changed in place, so the caller must look up the rewritten text in the group
// returned. Null means that there is no such group, not that the parameter itself is missing from
// it.
CAppParamGroup* GetReferencedGroup(quint8 kind, const QString& groupKey, QString& reference, CAppParam* param,
                                   CAppParam* device, CAppParam* proxy)
{
    if (!param)
        return nullptr;
    if ((reference.contains(QStringLiteral("Proxy")) || reference.contains(QStringLiteral("Proxied"))) &&
        !reference.contains(QStringLiteral("579_"))) {
        // "ProxyParam5" becomes "ProxiedParam5". A reference that already says "Proxied" does not
        // contain "Proxy" and stays as it is, which is also why both spellings are tested.
        reference.replace(QStringLiteral("Proxy"), QStringLiteral("Proxied"));
        return ChildGroup(device, groupKey);
    }
    const QString key = param->GetKey();
    if (!key.contains(QStringLiteral("Proxy")) && !key.contains(QStringLiteral("Proxied"))) {
        // A parameter sits in a group of its node, so the node is two levels up; the device
        // argument is not used for these.
        CAppParamGroup* parent = param->GetParent();
        return ChildGroup(parent ? parent->GetParent() : nullptr, groupKey);
    }
    // There is no fallback to the device: with the bit set and no proxy node the result is null.
    if (kind & 0x80)
        return proxy ? ChildGroup(proxy, groupKey) : nullptr;
    return ChildGroup(device, groupKey);
}

// The connection must not be null. A parameter named twice in the path is appended twice, and the
// pointers stay owned by their groups.
void CollectPathTokenRefs(const QString& token, CUserParamConnection* connection, CAppParam* device,
                          CAppParam* proxy, QList<CAppParam*>& params)
{
    QString path;
    quint8 kind = 0;
    connection->GetPath(path, kind);
    for (qsizetype at = path.indexOf(token); at >= 0; at = path.indexOf(token, at + 1)) {
        // Each token begins with a blank, so the word starts one character after the match and
        // runs to the next blank or the end of the path. In "20 04 [Param3] 30 03" the token "
        // [Param" gives "[Param3]", and cutting the brackets leaves the key "Param3".
        const qsizetype start = at + 1;
        const qsizetype blank = path.indexOf(u' ', start);
        QString word = path.mid(start, blank < 0 ? -1 : blank - start);
        if (token == QStringLiteral(" ProxyParam"))
            word.replace(QStringLiteral("Proxy"), QStringLiteral("Proxied"));
        word.remove(u'[');
        word.remove(u']');
        CAppParamGroup* group =
            GetReferencedGroup(kind, QStringLiteral("Params"), word, connection, device, proxy);
        // A word that names no existing parameter is passed over without a message.
        CAppParam* found = nullptr;
        if (group && !word.isEmpty() && group->GetAt(word, found) && found)
            params.append(found);
    }
}

void CollectPathParamRefs(CUserParamConnection* connection, CAppParam* device, CAppParam* proxy,
                          QList<CAppParam*>& params)
{
    // The result is grouped by token and not in path order: a bracketed parameter comes before an
    // unbracketed one that precedes it in the path. The leading blanks keep " Param" from matching
    // inside "ProxyParam" or "579_Param", so no word is collected under two tokens.
    for (const char* token : {" [Param", " Param", " ProxyParam", " 579_Param", " 243_Param"})
        CollectPathTokenRefs(QString::fromLatin1(token), connection, device, proxy, params);
}

void SetRackOptConnectionHelp(CAppParam* param)
{
    CBaseLnkConfig* link = GetEquipListLink();
    CAppResources* resources = link ? link->GetResources() : nullptr;
    // The help already set stays when the link, its resources or the text cannot be had.
    QString help;
    if (param && resources &&
        ReadValue(static_cast<CAppParamGroup*>(resources), QStringLiteral("SYS_CONST\\HELP_RO_CONN"), help))
        param->SetHelp(help);
}

int IsGenericDevice(CAppParam* device)
{
    return FlagIsSet(device, QStringLiteral("DEVICE\\579_Generic"));
}

int IsAdvanceGenericDevice(CAppParam* device)
{
    return FlagIsSet(device, QStringLiteral("DEVICE\\579_AdvanceGeneric"));
}

int IsGenericDisplayAll(CAppParam* device)
{
    return FlagIsSet(device, QStringLiteral("DEVICE\\243_GenericDisplayAll")) ||
                   FlagIsSet(device, QStringLiteral("DEVICE\\579_GenericDisplayAll"))
               ? 1
               : 0;
}

int GetConnType(CAppParamGroup* displayed)
{
    // The result 0 stands both for a stored 0 and for a value that cannot be read.
    qint32 type = 0;
    return ReadValue(displayed, QStringLiteral("CONNTYPE"), type) ? type : 0;
}

CUserParamConnection* FindConfiguredConnection(CAppParamGroup* displayed)
{
    QString key;
    if (!displayed || !ReadValue(displayed, QStringLiteral("KEY_CONN"), key) || key.isEmpty())
        return nullptr;
    // The node is two levels above the displayed connection, and its CONFIGURED_CONN group holds
    // the configured one under the key that KEY_CONN stores.
    CAppParamGroup* parent = displayed->GetParent();
    CAppParamGroup* node = parent ? parent->GetParent() : nullptr;
    CAppParam* found = nullptr;
    if (!node || !node->GetAt(QStringLiteral("CONFIGURED_CONN\\") + key, found))
        return nullptr;
    // An object of another class under that key gives null, because GetPtrClass checks the class
    // before the cast.
    return static_cast<CUserParamConnection*>(
        CAppDynamic::GetPtrClass(CUserParamConnection::GetThisClass(), found));
}

// 0 without any configured connection, 1 as soon as one of them is a rack adapter connection, 2
// when there are connections but none of that type.
quint16 GetConfiguredConnectionKind(CAppParam* node)
{
    CAppParamGroup* configured = ChildGroup(node, QStringLiteral("CONFIGURED_CONN"));
    if (!configured)
        return 0;
    quint16 kind = 0;
    ForEachChildOf(configured, [&kind](CAppParam* child) {
        auto* connection = CAppDynamic::GetPtrClass(CUserParamConnection::GetThisClass(), child);
        // Once the kind is 1 the remaining children are passed over, so a later connection of
        // another type cannot turn it back to 2.
        if (!connection || kind == 1)
            return;
        kind = static_cast<CUserParamConnection*>(connection)->GetIOType() ==
                       CUserParamConnection::kRackAdapterConnection
                   ? 1
                   : 2;
    });
    return kind;
}

int GetRealTimeFormat(CUserParamConnection* connection, CAppParamGroup* displayed, int output, quint8& format,
                      CAppParam* device)
{
    // 255 lies outside the 3-bit range of the formats taken from the connection parameters, so it
    // marks a format that was not determined.
    format = 255;
    if (!device && displayed && displayed->GetParent())
        device = displayed->GetParent()->GetParent();
    if (!connection || !displayed || !device)
        return 0;
    // An advanced generic device keeps its formats as values of the displayed connection; the
    // parameter word is not consulted, even when the value is absent.
    if (IsAdvanceGenericDevice(device))
        return ReadValue(displayed,
                         output ? QStringLiteral("GEN_OUTPUT_TRANSFERT")
                                : QStringLiteral("GEN_INPUT_TRANSFERT"),
                         format)
                   ? 1
                   : 0;
    const quint32 word = connection->GetConnectionParameters();
    // The output format is in bits 8 to 10 and the input format in bits 12 to 14: the word 0x4302
    // gives 3 for output and 4 for input.
    format = static_cast<quint8>(output ? (word >> 8) & 0x7 : (word >> 12) & 0x7);
    return 1;
}

void GetModuleSlotIndex(CAppParam* device, CAppParam* module, int& index)
{
    index = -1;
    CAppParam* modular = nullptr;
    CAppParamGroup* group = QueriesAsGroup(device);
    // Only the presence of IS_MODULAR counts, not its value. The index stays -1 for a device
    // without it and for a module without a readable slot.
    if (!group || !module || !group->GetAt(QStringLiteral("IS_MODULAR"), modular))
        return;
    qint32 slot = -1;
    if (ReadValue(module, QStringLiteral("INDEX_SLOT"), slot))
        index = slot;
}

void GetDisplaySlotText(QString& text, CAppParamGroup* device, int slot)
{
    text.clear();
    CAppParamEnumSingle* names = ParamAt<CAppParamEnumSingle>(device, userkeys::kDisplaySlot);
    // The negative test must come before the cast to unsigned. The slot is the position of an
    // entry in the enumeration; the value stored with that entry is read but not used.
    if (!names || slot < 0 || unsigned(slot) >= names->GetCount())
        return;
    quint32 value = 0;
    names->GetEntry(unsigned(slot), value, text);
}

void GetModuleSlotText(QString& text, CAppParamGroup* module)
{
    text.clear();
    CAppParamGroup* chassis = module ? module->GetParent() : nullptr;
    quint32 slot = 0;
    // This read does not go through ReadValue, so nothing here catches an exception; the entry's
    // presence is checked first.
    if (!chassis || !ParamAt<CAppParam>(module, userkeys::kSlotIndex) ||
        !module->GetValue(userkeys::kSlotIndex, slot))
        return;
    // The device is the parent of the group that holds the module.
    GetDisplaySlotText(text, chassis->GetParent(), int(slot));
}

int IsSameEdsFile(CAppParam* first, CAppParam* second)
{
    QString one;
    QString two;
    // Both names must be readable, so two nodes without a file name do not count as the same. The
    // comparison is case-sensitive.
    return ReadValue(first, QStringLiteral("INF_FILE_NAME"), one) &&
                   ReadValue(second, QStringLiteral("INF_FILE_NAME"), two) && one == two
               ? 1
               : 0;
}

void GetNodeDisplayName(CAppParam* node, QString& text)
{
    text.clear();
    qint32 catalogOption = 0;
    CAppParamGroup* options = GetDisplayOption();
    // The catalog text is used only when the display option is exactly 1; when it is missing or
    // blank, the node's name takes its place. A null node leaves the text empty.
    if (options && ReadValue(options, QStringLiteral("DISPLAY_CATALOG_PRODUCT"), catalogOption) &&
        catalogOption == 1)
        ReadValue(node, QStringLiteral("INF_CATALOG"), text);
    text = text.trimmed();
    if (text.isEmpty() && node)
        text = node->GetName();
}

void FillCatalogFromDevice(CAppParam* node)
{
    QString catalog;
    QString fromDevice;
    CAppParamGroup* group = QueriesAsGroup(node);
    // Only an INF_CATALOG that exists and is empty gets filled: a text already there is kept, and
    // an absent entry is not created.
    if (!group || !ReadValue(node, QStringLiteral("INF_CATALOG"), catalog) || !catalog.isEmpty() ||
        !ReadValue(node, QStringLiteral("DEVICE\\CATALOG"), fromDevice))
        return;
    group->SetValue(QStringLiteral("INF_CATALOG"), fromDevice);
}

void FormatEdsFileName(QString& text, quint32 vendor, quint32 productType, quint32 productCode, quint32 major,
                       quint32 minor)
{
    // Vendor 1, product type 12, product code 55 and revision 1.2 give "0001000C00370102.eds".
    text =
        KelFormat(QStringLiteral("%04X%04X%04X%02X%02X.eds"), vendor, productType, productCode, major, minor);
}

int LibraryFileExists(const QString& name)
{
    const QString path = LibraryPath(name);
    QFile file(path);
    // The name is tested first, so a name that is not plain is never opened. The file is opened
    // only to prove it readable and is closed when the function ends.
    if (IsPlainFileName(name) && file.open(QIODevice::ReadOnly))
        return 1;
    CAppTools::MessageBoxW(KelFormat(ProtocolString(kOpenFailedText), path), kBoxOk);
    return 0;
}

int CheckRequiredLibraryFile(const QString& name)
{
    const QString path = LibraryPath(name);
    const std::string ansi = korvo::textcodec::encode(path.toStdU16String());
    std::ifstream file(ansi, std::ios::binary);
    if (IsPlainFileName(name) && file.is_open())
        return 1;
    // The box differs from that of LibraryFileExists in its text and its error bit; the caller
    // gets the same 0.
    CAppTools::MessageBoxW(KelFormat(ProtocolString(kRequiredFileText), path), kBoxOk | kBoxError);
    return 0;
}

// The flags are only ever set here, so the caller must clear both beforehand; results of several
// groups can be gathered by passing the same variables again. A null group or one without children
// changes nothing.
void ClassifyStatusParams(int& others, int& status, CAppParamGroup* group)
{
    if (!group)
        return;
    ForEachChildOf(group, [&](CAppParam* child) {
        if (child->GetName().contains(QStringLiteral("Status")))
            status = 1;
        else
            others = 1;
    });
}

void GetEmptyText(QString& text)
{
    text = ProtocolString(kEmptySlotText);
}

void GetUnknownChassisText(QString& text)
{
    text = ProtocolString(kUnknownChassisText);
}

// The external id is placed into the message text, unlike the two fixed texts above.
void FormatUnknownModuleText(QString& text, const QString& externalId)
{
    text = KelFormat(ProtocolString(kUnknownModuleText), externalId);
}
