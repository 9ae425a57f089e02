/*
 * Loads the device library at start-up and saves its list. LoadDeviceLibrary works once: it checks
 * the shipped files, analyses the template, reads edslist.xml into g_pEdsList and adds to
 * EDS_GROUP a clone of the template for the entries it finds, filled from their attributes. The
 * template must be ready before the list is read, because the profiles are copies of it. The list
 * stays in memory as shared state, which the inserter searches for names already taken, and Save
 * writes it back with the current filter.
 */
#include "CUserRuleLoadEds.h"

#include "CDlgWaitEds.h"
#include "CEdsFileName.h"
#include "EdsInsertOptions.h"

#include "CAnalyzeEDS.h"

#include "BaseFolders.h"
#include "BaseGlobalEntry.h"
#include "BaseHostMessages.h"
#include "CBaseLnkConfig.h"
#include "UserDeviceQueries.h"

#include "CAppParamGroup.h"
#include "CAppResources.h"
#include "CAppStreamBinClone.h"
#include "CAppTools.h"

#include "HeapGrowth.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <memory>

namespace {

constexpr char kSource[] = "CUserRuleLoadEds";
constexpr unsigned kGenericMissingText = 11090;
constexpr unsigned kBadLibraryDescriptionText = 11071;
constexpr unsigned kCannotLoadText = 11094;
constexpr unsigned kTemplateErrorText = 11114;
constexpr unsigned kCannotSaveListText = 11243;
constexpr unsigned kLoadingTitleText = 11302;
constexpr unsigned kLoadingStatusText = 11300;
constexpr unsigned kAddingNodeText = 11301;
// The filter used when the list carries no Choice attribute.
constexpr int kDefaultChoice = 3;
constexpr int kErrorSize = 200;
// What the library's heap takes, about: per byte of edslist.xml while it is
// read (3 is measured), and per profile built from the shipped template
// (8.8 KB is measured). More than is used costs nothing but address space.
constexpr size_t kHeapBytesPerListByte = 4;
constexpr size_t kHeapBytesPerProfile = 12 * 1024;
constexpr int kNameLimit = 499;

// A generic file that cannot be opened is only reported, and loading goes on; a required file that
// fails its check ends the load.
const char* const kGenericFiles[] = {"QXGeneric.eds", "QXAdvance.EDS", "QXGenericChassis.eds"};
const char* const kRequiredFiles[] = {"template.qx", "rackopt.qx"};

// The old decoding of the list: "&quot" back into a double quote.
QString Unquoted(const QByteArray& text)
{
    QByteArray copy = text;
    copy.replace("&quot", "\"");
    return FromAnsi(copy);
}

// An attribute the entry lacks leaves the key as the template's copy has it; SetNumber follows the
// same rule.
void SetText(CAppParamGroup* profile, const QString& key, QRNXML_ELEMENT* entry, const char* name,
             bool unquote)
{
    if (const auto value = EdsAttribute(entry, name, kNameLimit))
        profile->SetValue<QString>(key, unquote ? Unquoted(*value) : FromAnsi(*value));
}

void SetNumber(CAppParamGroup* profile, const QString& key, QRNXML_ELEMENT* entry, const char* name)
{
    if (const auto value = EdsAttributeInt(entry, name))
        profile->SetValue<qint32>(key, *value);
}

// The keys of the profile's DEVICE group that the entry gives; the group is
// found once, not once per key.
void SetDeviceKeys(CAppParamGroup* profile, QRNXML_ELEMENT* entry, const std::optional<QByteArray>& name)
{
    CAppParam* found = nullptr;
    CAppParamGroup* device =
        profile->GetAt<CAppParam>(QStringLiteral("DEVICE"), found) && found ? found->GetGroup() : nullptr;
    if (!device)
        return;
    if (name)
        device->SetValue<QString>(QStringLiteral("PRODNAME"), Unquoted(*name));
    SetNumber(device, QStringLiteral("MAJREV"), entry, "MajRev");
    SetNumber(device, QStringLiteral("MINREV"), entry, "MinRev");
    SetNumber(device, QStringLiteral("PRODTYPE"), entry, "ProdType");
    SetNumber(device, QStringLiteral("VENDCODE"), entry, "VendCode");
    SetText(device, QStringLiteral("PRODTYPESTR"), entry, "ProdTypeStr", true);
    SetText(device, QStringLiteral("VENDNAME"), entry, "VendName", true);
}

// A copy no later save overwrites: edslist.xml.damaged, else numbered.
QString KeepDamagedCopy(const QString& path)
{
    QString copy = path + QStringLiteral(".damaged");
    // The numbering starts at 2, so a third damaged list beside ".damaged" and ".damaged2" is kept
    // as ".damaged3". An empty result means that the copy failed.
    for (int number = 2; QFileInfo::exists(copy); ++number)
        copy = path + QStringLiteral(".damaged%1").arg(number);
    return QFile::copy(path, copy) ? copy : QString();
}

std::unique_ptr<CDlgWaitEds> OpenWaitWindow()
{
    // Widgets need a QApplication. In a process with only a QCoreApplication, or none, there is no
    // window, and the callers accept null.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return nullptr;
    auto wait = std::make_unique<CDlgWaitEds>();
    wait->Create();
    wait->SetTitle(ProtocolString(kLoadingTitleText));
    wait->SetStatus(ProtocolString(kLoadingStatusText));
    return wait;
}

} // namespace

// Owned by the rule object: LoadList frees and replaces it, the destructor frees it. It is null
// until a list is loaded and after a load that failed altogether, so readers must test it.
QRNXML_ELEMENT* g_pEdsList = nullptr;
CUserRuleLoadEds* g_pLoadEdsRule = nullptr;

KEL_IMPLEMENT_DYNCREATE(CUserRuleLoadEds, CBaseRuleLoadSave)
KEL_IMPLEMENT_REGISTER(CUserRuleLoadEds, u"Rule Load Eds")

void CUserRuleLoadEds::_ResourcesInit(CAppResources* resources)
{
    if (!resources || !resources->CreateProfile(QStringLiteral("CUserRuleLoadEds")))
        ::RaiseBadPointer(kSource, __LINE__);
}

CUserRuleLoadEds::CUserRuleLoadEds()
{
    // The last object created is the one others reach, and the destructor clears both globals
    // whichever object they came from, so there should be one instance at a time.
    g_pLoadEdsRule = this;
}

CUserRuleLoadEds::~CUserRuleLoadEds()
{
    QRNXML_FreeElement(g_pEdsList, "");
    g_pEdsList = nullptr;
    g_pLoadEdsRule = nullptr;
}

QString CUserRuleLoadEds::EdsListPath()
{
    return JoinFolder(GetEdsLibraryPath(), QStringLiteral("edslist.xml"));
}

CAppParamGroup* CUserRuleLoadEds::LibraryRoot() const
{
    // The rule's own link comes first; the global equipment list link serves when the rule is not
    // attached to one.
    CBaseLnkConfig* link = m_pLink ? m_pLink : GetEquipListLink();
    return link ? link->GetRootGroup() : nullptr;
}

unsigned CUserRuleLoadEds::CurrentOption() const
{
    CBaseLnkConfig* link = m_pLink ? m_pLink : GetEquipListLink();
    return link ? link->GetFilter() : 0;
}

void CUserRuleLoadEds::EnsureDisplayOptions()
{
    if (GetDisplayOption())
        return;
    if (CBaseLnkConfig* config = GetUserConfigLink())
        config->LoadDisplayOption();
}

void CUserRuleLoadEds::LoadDeviceLibrary()
{
    // Runs on each call, before the test for the first load.
    EnsureDisplayOptions();
    if (!m_bFirstLoad)
        return;
    // Cleared before the work, so a load that stops half-way is not tried again, and a call that
    // arrives while a message box is open does nothing more.
    m_bFirstLoad = 0;
    for (const char* generic : kGenericFiles) {
        const QString path = JoinFolder(GetEdsLibraryPath(), QString::fromLatin1(generic));
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            SendHostMessage(KelFormat(ProtocolString(kGenericMissingText), path), 1);
    }
    CAppParamGroup* root = LibraryRoot();
    CAppParam* device = nullptr;
    if (!root || !root->GetAt<CAppParam>(QStringLiteral("ETHERNETIP_EDS"), device)) {
        CAppTools::MessageBoxW(
            KelFormat(ProtocolString(kBadLibraryDescriptionText), QStringLiteral("ETHERNETIP_EDS")), kBoxOk);
        return;
    }
    for (const char* required : kRequiredFiles) {
        if (!CheckRequiredLibraryFile(QString::fromLatin1(required)))
            return;
    }
    // Must outlive LoadList, since the clone source there is made from it; it is deleted when this
    // method returns.
    std::unique_ptr<CAppParamGroup> templ(AnalyseTemplate(root));
    if (!templ)
        return;
    LoadInsertOptions();
    std::unique_ptr<CDlgWaitEds> wait = OpenWaitWindow();
    LoadList(templ.get(), wait.get());
    if (wait)
        wait->DestroyWindow();
}

CAppParamGroup* CUserRuleLoadEds::AnalyseTemplate(CAppParamGroup* root)
{
    CAnalyzeEDS analyzer;
    CAppParam* source = nullptr;
    if (!analyzer.Init(CAnalyzeEDS::MODE_FAST) ||
        !root->GetAt<CAppParam>(QStringLiteral("TEMPLATE_EDS"), source))
        return nullptr;
    // Analysing into a clone leaves the TEMPLATE_EDS description of the library unchanged.
    std::unique_ptr<CAppParam> copy(CloneParam(source));
    if (!copy || !copy->GetGroup())
        return nullptr;
    const QString path = JoinFolder(GetEdsLibraryPath(), QStringLiteral("template.qx"));
    if (!analyzer.Run(path, copy->GetGroup())) {
        const QString reason = analyzer.GetMessage();
        CAppTools::MessageBoxW(
            reason.isEmpty() ? KelFormat(ProtocolString(kTemplateErrorText), path) : reason, kBoxOk);
        return nullptr;
    }
    // Ownership passes to the caller, who holds the profile in a unique_ptr.
    return static_cast<CAppParamGroup*>(copy.release()->GetGroup());
}

void CUserRuleLoadEds::LoadList(CAppParamGroup* templ, CDlgWaitEds* wait)
{
    const QString path = EdsListPath();
    wchar_t error[kErrorSize] = L"";
    // The old list goes before the new one is read, so the two never take memory together. The
    // pointer is assigned again just below, before anything here reads it.
    QRNXML_FreeElement(g_pEdsList, "");
    {
        // A list of 1,000,000 bytes readies 4,000,000 bytes of heap. A missing file has size 0 and
        // asks for none. The inner block ends the scope as soon as the parsing is done.
        const korvo::platform::HeapGrowthScope heap(static_cast<size_t>(QFileInfo(path).size()) *
                                                    kHeapBytesPerListByte);
        g_pEdsList = QRNXML_LoadFile(QFile::encodeName(path).constData(), error, kErrorSize);
    }
    if (!g_pEdsList) {
        // A missing list starts an empty library; a damaged one is told and
        // kept aside, so that the next save does not take what it held.
        if (QFileInfo::exists(path)) {
            const QString copy = KeepDamagedCopy(path);
            // The parser's own error text is added, and the name of the kept copy only if the copy
            // was made.
            SendHostMessage(
                KelFormat(ProtocolString(kCannotLoadText), path) + u' ' + QString::fromWCharArray(error) +
                    (copy.isEmpty() ? QString() : QStringLiteral(" The file is kept as %1.").arg(copy)),
                0);
        }
        // A new list has no device entries to turn into profiles, so BuildProfiles is not reached
        // on this path.
        StartNewList();
        return;
    }
    int choice = kDefaultChoice;
    QRNXML_GetAttributeInt(g_pEdsList, "List_EDS", "Choice", &choice, kDefaultChoice);
    // Restores the filter that Save stored; CurrentOption reads it back from the same link.
    if (CBaseLnkConfig* link = m_pLink ? m_pLink : GetEquipListLink())
        link->SetFilter(static_cast<unsigned>(choice));
    BuildProfiles(templ, wait);
}

// Only called while g_pEdsList is null. If the template is empty or does not parse, the pointer
// stays null, and Save then has nothing to write.
void CUserRuleLoadEds::StartNewList()
{
    const QByteArray templ = LoadListTemplate(IDR_ROOT_XML);
    if (templ.isEmpty()) {
        SendHostMessage(KelFormat(ProtocolString(kCannotLoadText), QStringLiteral("IDR_ROOT_XML")), 0);
        return;
    }
    // The values are a version text and the filter in force, so that a new list starts with the
    // user's current choice.
    const QByteArray text = FillListTemplate(templ, {"1.0.0", QByteArray::number(CurrentOption())});
    wchar_t error[kErrorSize] = L"";
    g_pEdsList = QRNXML_LoadString(text.constData(), error, kErrorSize);
    if (!g_pEdsList)
        SendHostMessage(QString::fromWCharArray(error), 0);
}

// Walks the groups below List_EDS and their children exactly as BuildProfiles does. The two loops
// must stay alike, or the heap is readied for the wrong number of profiles.
size_t CUserRuleLoadEds::CountListEntries()
{
    size_t entries = 0;
    for (QRNXML_ELEMENT* group = QRNXML_GetFirstChild(g_pEdsList, "List_EDS"); group; group = group->next) {
        for (QRNXML_ELEMENT* entry = group->child; entry; entry = entry->next)
            ++entries;
    }
    return entries;
}

// The wait window shows the entry being added; it is drawn again only every
// few tens of milliseconds, so that a large list is not slowed by drawing.
// The template's members are collected once for all its copies, and the
// heap is readied for all of them at once.
void CUserRuleLoadEds::BuildProfiles(CAppParamGroup* templ, CDlgWaitEds* wait)
{
    constexpr qint64 kStatusIntervalMs = 50;
    const CAppStreamBin::CloneSource source(templ);
    // Groups of 30 and 5 entries give 35 profiles, 35 * 12288 = 430080 bytes. The scope lasts to
    // the end of the method, over all the clones.
    const korvo::platform::HeapGrowthScope heap(CountListEntries() * kHeapBytesPerProfile);
    QElapsedTimer shown;
    shown.start();
    bool first = true;
    for (QRNXML_ELEMENT* group = QRNXML_GetFirstChild(g_pEdsList, "List_EDS"); group; group = group->next) {
        for (QRNXML_ELEMENT* entry = group->child; entry; entry = entry->next) {
            // The first entry is shown at once, although the timer has only just started. After
            // that, with 10 ms per entry, about every fifth name appears.
            if (wait && (first || shown.elapsed() >= kStatusIntervalMs)) {
                first = false;
                shown.restart();
                wait->SetStatus(
                    KelFormat(ProtocolString(kAddingNodeText),
                              FromAnsi(EdsAttribute(entry, "FileName", kNameLimit).value_or(""))));
            }
            AddProfile(source, entry);
        }
    }
}

// Adds one list entry to EDS_GROUP as a clone of the template. Without that group, or if the clone
// fails, the entry is skipped and the list itself stays as it is.
void CUserRuleLoadEds::AddProfile(const CAppStreamBin::CloneSource& templ, QRNXML_ELEMENT* entry)
{
    CAppParamGroup* root = LibraryRoot();
    CAppParamGroup* files = nullptr;
    if (!root || !root->GetAt<CAppParamGroup>(QStringLiteral("EDS_GROUP"), files) || !files)
        return;
    std::unique_ptr<CAppParam> copy(templ.Clone(CAppParamGroup::ADD_KEY));
    CAppParamGroup* profile = copy ? copy->GetGroup() : nullptr;
    if (!profile)
        return;
    const auto name = EdsAttribute(entry, "ProdName", kNameLimit);
    if (name)
        profile->SetName(Unquoted(*name));
    // The product name is read once and serves both as the profile's name and as PRODNAME in the
    // DEVICE group.
    SetDeviceKeys(profile, entry, name);
    SetText(profile, QStringLiteral("INF_CATALOG"), entry, "Catalog", true);
    SetText(profile, QStringLiteral("INF_FILE_NAME"), entry, "FileName", false);
    // An entry without EDS_Type counts as a device and refers to ETHERNETIP; types 0 and 1,
    // chassis and module, refer to OTHER_EDS.
    const int type = EdsAttributeInt(entry, "EDS_Type").value_or(CEdsFileName::TYPE_DEVICE);
    profile->SetValue<qint32>(QStringLiteral("EDS_TYPE"), type);
    profile->SetRef(type == CEdsFileName::TYPE_DEVICE ? QStringLiteral("ETHERNETIP")
                                                      : QStringLiteral("OTHER_EDS"));
    profile->ModifyFlags(CAppParam::FLAG_HIDDEN, 0);
    // The group takes the profile over only when SetAt succeeds; then the unique_ptr lets go,
    // which prevents a second delete. On failure it still owns the clone and deletes it.
    if (files->SetAt(profile->GetKey(), profile, CAppParamGroup::ADD_AUTO_KEY))
        copy.release();
}

int CUserRuleLoadEds::Save()
{
    // With no list in memory this counts as success, and the file on disk is not touched.
    if (!g_pEdsList)
        return 1;
    const QString path = EdsListPath();
    const int choice = static_cast<int>(CurrentOption());
    // Setting works on an attribute that exists; a list that has no Choice yet gets it added
    // instead.
    if (QRNXML_SetAttributeInt(g_pEdsList, "List_EDS", "Choice", choice) != QRNXML_OK)
        QRNXML_AddAttribute(g_pEdsList, "List_EDS", "Choice", QByteArray::number(choice).constData());
    // The attribute is updated before the file is written, so the saved list carries the current
    // filter. A failed write is reported and gives 0, while the list in memory remains usable.
    if (QRNXML_SaveFile(QFile::encodeName(path).constData(), g_pEdsList) != QRNXML_OK) {
        SendHostMessage(KelFormat(ProtocolString(kCannotSaveListText), path), 0);
        return 0;
    }
    return 1;
}
