// The exports of the library family: the device library tree, its display
// options and filter combo box, its commands and its EDS files.
#include "KorvoProtocolExports.h"

#include "BaseCommandIds.h"
#include "BaseDllRules.h"
#include "BaseExportGuard.h"
#include "BaseFolders.h"
#include "BaseGlobalEntry.h"
#include "BaseHostMessages.h"
#include "BaseLibraryServices.h"
#include "CBaseLnkConfig.h"
#include "BaseProtocolModule.h"

#include "PrivateProfile.h"

#include "CAppParamGroup.h"

namespace {

// The order is part of the interface: EquipListSupportedCommand writes the answer for entry i to
// flags[i], so the caller's array needs six places and the entries must not be moved.
constexpr int kFilterCommandCount = 6;
constexpr unsigned kFilterCommands[kFilterCommandCount] = {20004,       20003, 0xFFFF0000u,
                                                           0xFFFF0002u, 20001, 20005};
// The position of a text is the choice it stands for: the same 0 to 2 that storeChoice writes and
// showGroups reads.
constexpr unsigned kComboTexts[] = {11286, 11287, 11288};
// The console's list holds at most this many options and the empty one.
constexpr int kMaxOptions = 9;

CBaseLnkConfig* libraryLink()
{
    return RequireLink(GetEquipListLink());
}

// The description the tree was last built for, kept between calls so that initLibrary can tell
// whether there is anything to do.
QString& lastLibraryDescription()
{
    static QString name;
    return name;
}

QString optionIni()
{
    return JoinFolder(GetEdsLibraryPath(), QStringLiteral("option.ini"));
}

// A choice that cannot be stored is told (the tree follows it all the same);
// one stored already is not written again.
void storeChoice(int choice)
{
    const QString section = QStringLiteral("Option");
    const QString key = QStringLiteral("Choice");
    const QString text = QString::number(choice);
    // A key that is missing reads as empty text, which differs from "0", so even the first choice
    // is written once.
    if (korvo::profile::readProfileString(optionIni(), section, key, QString()) == text)
        return;
    QString reason;
    if (!korvo::profile::writeProfileString(optionIni(), section, key, text, &reason))
        ReportFileNotSaved(optionIni(), reason);
}

// Choice 0 hides OTHER_EDS, choice 1 hides ETHERNETIP and choice 2 shows both. Nothing changes
// unless both groups exist.
void showGroups(int choice)
{
    CAppParamGroup* root = libraryLink()->GetRootGroup();
    CAppParamGroup* ethernet = nullptr;
    CAppParamGroup* other = nullptr;
    if (!root || !root->GetAt<CAppParamGroup>(QStringLiteral("ETHERNETIP"), ethernet) || !ethernet ||
        !root->GetAt<CAppParamGroup>(QStringLiteral("OTHER_EDS"), other) || !other)
        return;
    // Without this check any other number would act like choice 2 and show both groups.
    if (choice < 0 || choice > 2)
        return;
    constexpr quint32 hidden = CAppParam::FLAG_HIDDEN;
    ethernet->ModifyFlags(choice == 1 ? 0u : hidden, choice == 1 ? hidden : 0u);
    other->ModifyFlags(choice == 0 ? 0u : hidden, choice == 0 ? hidden : 0u);
}

void initLibrary(CTreeCtrlInterface* tree)
{
    ActivateModule();
    CBaseLnkConfig* link = libraryLink();
    const QString name = link->GetDescriptionName();
    // The same description, whatever its case, means that the tree is already there, so repeated
    // calls do not build it again.
    if (name.compare(lastLibraryDescription(), Qt::CaseInsensitive) == 0)
        return;
    lastLibraryDescription() = name;
    link->ModifyFlags(0, 1);
    // Created, attached and initialised in the same order as in UserConfigOpen; activation is left
    // to EquipListRefresh.
    link->OnUserCreate();
    link->GetTreeViewNode().Attach(tree, 0, GetLibraryRootKey());
    link->OnUserInit();
}

} // namespace

// Like UserConfigOpen, reports the exception's own text and then tries to show an error root. That
// attempt has its own guard, so a second fault is reported and does not reach the console.
KORVO_PROTOCOL_EXPORT void EquipListInit(CTreeCtrlInterface* tree)
{
    try {
        initLibrary(tree);
        return;
    } catch (...) {
        ReportFatalError(kOpenFailedText, CurrentExceptionText());
    }
    GuardedExport(kOpenFailedText, [] { libraryLink()->SetErrorRoot(); });
}

KORVO_PROTOCOL_EXPORT void EquipListRefresh()
{
    GuardedExport(kGenericFailure, [] { libraryLink()->OnUserActive(); });
}

KORVO_PROTOCOL_EXPORT void EquipListSetFilter(unsigned index)
{
    GuardedExport(kGenericFailure, [&] { libraryLink()->SetFilter(index); });
}

// The names go into one flat array of nameCount slots, each nameLength characters long, and an
// empty name marks the end of the list.
KORVO_PROTOCOL_EXPORT void EquipListGetFilter(char16_t* names, int nameLength, int nameCount, int* values,
                                              int* current)
{
    GuardedExport(kGenericFailure, [&] {
        CBaseLnkConfig* link = libraryLink();
        if (!names || nameLength <= 0 || nameCount <= 0)
            return;
        // One slot is held back for the empty name. With nameCount 4 there is room for 3 names and
        // the end mark in slot 3; with 20 the limit of 9 applies and the mark goes into slot 9.
        const int options = std::min(nameCount - 1, kMaxOptions);
        int index = 0;
        for (; index < options; ++index) {
            const QString name = link->GetOptionName(unsigned(index));
            if (name.isEmpty())
                break;
            // Widened before multiplying, so the offset is not computed in int. With a length of
            // 64, name 2 starts at character 128.
            CopyToBuffer(name, names + qsizetype(index) * nameLength, nameLength);
            if (values)
                values[index] = index;
        }
        // The index stands just past the last name, whether the loop ran out of slots or of names.
        CopyToBuffer(QString(), names + qsizetype(index) * nameLength, nameLength);
        if (current)
            *current = int(link->GetFilter());
    });
}

KORVO_PROTOCOL_EXPORT int EquipListAddEquipment(const char16_t* path)
{
    return GuardedResult(kGenericFailure, 0, [&] {
        // A null path is passed on as an empty one. The 1 returned below says only that no fault
        // came up.
        libraryLink()->AddEquipmentFile(path ? QString::fromUtf16(path) : QString(), 1);
        return 1;
    });
}

KORVO_PROTOCOL_EXPORT void EquipListRemoveEquipment()
{
    // Sends 20003, the command whose availability is the second flag of EquipListSupportedCommand.
    GuardedExport(kGenericFailure, [] { RunLinkCommand(GetEquipListLink(), 20003); });
}

KORVO_PROTOCOL_EXPORT void EquipListOnProperty()
{
    GuardedExport(kGenericFailure, [] { RunLinkCommand(GetEquipListLink(), kCommandProperties); });
}

KORVO_PROTOCOL_EXPORT void EquipListCopy(int, int, int)
{
    GuardedExport(kGenericFailure, [] { RunLinkCommand(GetEquipListLink(), 20001); });
}

KORVO_PROTOCOL_EXPORT int EquipListCopyMulti(int)
{
    return 0;
}

KORVO_PROTOCOL_EXPORT void EquipListSupportedCommand(int* flags)
{
    GuardedExport(kGenericFailure, [&] {
        // A null array ends the loop before any query is made. If a query fails, the flags after
        // it keep the caller's values.
        for (int i = 0; flags && i < kFilterCommandCount; ++i)
            flags[i] = QueryLinkCommand(GetEquipListLink(), kFilterCommands[i]);
    });
}

KORVO_PROTOCOL_EXPORT void EquipListGetFileFilterBoxString(char16_t* text, int capacity)
{
    GuardedExport(kGenericFailure, [&] {
        SetCommandExecute(1);
        if (!text || capacity <= 0)
            return;
        // The text is both input and output. The search for its end stops at the capacity, so a
        // buffer without a terminating zero is not read past its end.
        QString filter = QString::fromUtf16(text, std::find(text, text + capacity, u'\0') - text);
        const QString before = filter;
        libraryLink()->GetFileFilterText(filter);
        // Written back only if the link changed it; otherwise the caller's buffer stays exactly as
        // it was.
        if (filter != before)
            CopyToBuffer(filter, text, capacity);
    });
}

KORVO_PROTOCOL_EXPORT int EquipListSetProtocol(unsigned protocol)
{
    return GuardedResult(kGenericFailure, 0, [&] {
        SetProtocolNumber(protocol);
        return 1;
    });
}

KORVO_PROTOCOL_EXPORT void EquipListShowCombo(CComboBoxInterface* combo)
{
    GuardedExport(kGenericFailure, [&] {
        if (!combo)
            return;
        combo->ShowWindow(true);
        // Emptied first, so showing the box again does not double its entries.
        combo->ResetContent();
        for (int i = 0; i < 3; ++i)
            combo->SetItemData(combo->AddString(ProtocolString(kComboTexts[i])), quintptr(i));
        // Without a stored choice the first entry is selected.
        combo->SetCurSel(korvo::profile::readProfileInt(optionIni(), QStringLiteral("Option"),
                                                        QStringLiteral("Choice"), 0));
        // Called directly so that the groups follow the restored selection at once. A choice read
        // back from the file is not written again.
        EquipListComboChanged(combo);
    });
}

KORVO_PROTOCOL_EXPORT void EquipListComboChanged(CComboBoxInterface* combo)
{
    GuardedExport(kGenericFailure, [&] {
        // A missing box counts as no selection, and neither the file nor the groups are touched.
        const int selection = combo ? combo->GetCurSel() : -1;
        if (selection < 0)
            return;
        storeChoice(selection);
        showGroups(selection);
    });
}

KORVO_PROTOCOL_EXPORT void EquipListCustomAdd()
{
    GuardedExport(kGenericFailure, [] { RunEdsInstallWizard(); });
}

KORVO_PROTOCOL_EXPORT int UpdateEDSFile()
{
    return GuardedResult(kGenericFailure, 0, [] {
        libraryLink()->UpdateEdsFiles();
        return 1;
    });
}
