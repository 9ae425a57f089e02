/*
 * Shows one module's name, comment and slot, and resets the real module over the network. The
 * constructor notes the starting slot, then OnInitDialog reads the other values and has
 * FillSlotCombo offer the slots where the module may sit. Choosing a slot writes it to the opened
 * part alone. ApplySlotChange later puts the starting slot back and moves the parts one at a time,
 * so it relies on the width, offset and chassis found while the dialog was set up. The comment
 * takes a separate path: it is stored when the page loses activation.
 */
#include "CPageGeneralModule.h"

#include "ChassisPageTools.h"
#include "CNextPrevSheet.h"
#include "CQRN_EipExpMsg.h"

#include "UserDeviceKeys.h"
#include "UserDeviceModel.h"
#include "UserDeviceQueries.h"
#include "COnlineSession.h"

#include "CEdsFileName.h"
#include "CUserRuleLoadEds.h"

#include "UserConfigKeys.h"
#include "UserTreeWalk.h"

#include "BaseGlobalEntry.h"
#include "BaseHostMessages.h"

#include "CAppHostInterface.h"
#include "CAppParamAddress.h"
#include "CAppParamEnumSingle.h"
#include "CAppParamGroup.h"
#include "CAppTools.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtEndian>

namespace {

using namespace chassispage;
using namespace userkeys;

constexpr unsigned kResetQuestionText = 11572;
constexpr unsigned kNoSlotText = 11426;
constexpr quint8 kIdentityClass = 1;
constexpr quint8 kIdentityInstance = 1;
constexpr quint8 kResetService = 5;

} // namespace

CPageGeneralModule::CPageGeneralModule() : CHelpPage(kDialogId) {}

// The starting slot is taken here because OnSlotChosen later overwrites the module's own index;
// ApplySlotChange needs the old value to find the parts where they still stand.
CPageGeneralModule::CPageGeneralModule(CAppParam* module, CAppResources* resources) : CPageGeneralModule()
{
    m_pModule = module ? module->GetGroup() : nullptr;
    m_pResources = resources;
    m_nInitialSlot = IntOf(m_pModule, kSlotIndex, 0);
}

CPageGeneralModule::~CPageGeneralModule()
{
    m_SlotTable.clear();
}

// Looks a child up by its object name, the decimal text of the control id. The result is null when
// no child has both that name and the type T, so the page template must create the same widget
// type as is asked for here.
template <typename T> T* CPageGeneralModule::control(unsigned id) const
{
    return findChild<T*>(QString::number(id));
}

int CPageGeneralModule::OnInitDialog()
{
    // Set to 1 only as the last step, so a missing module or a body that ends early reports 0.
    int result = 0;
    RunGuarded([&] {
        CHelpPage::OnInitDialog();
        if (!m_pModule)
            return;
        GetSlotOccupantText(m_pModule, m_strName);
        m_strComment = TextOf(m_pModule, kComment);
        m_nWidth = ModuleWidth(m_pModule);
        m_nOffset = IntOf(m_pModule, devicekeys::kConnectingSlot, 0);
        auto* comment = control<QPlainTextEdit>(IDC_COMMENT);
        // The comment never grows past its limit, as a limited edit control.
        connect(comment, &QPlainTextEdit::textChanged, this, [comment] {
            // Replacing the text raises textChanged again; the nested call finds exactly 255
            // characters and ends there. A paste that makes 300 characters is cut to the first
            // 255, and the cursor goes to the end because setPlainText moves it to the start.
            const QString text = comment->toPlainText();
            if (text.size() > kCommentLimit) {
                comment->setPlainText(text.left(kCommentLimit));
                comment->moveCursor(QTextCursor::End);
            }
        });
        auto* combo = control<QComboBox>(IDC_SLOT);
        // Qt emits activated for a user's choice only, so the index set by FillSlotCombo does not
        // write a slot to the module.
        connect(combo, &QComboBox::activated, this, [this](int) { RunGuarded([this] { OnSlotChosen(); }); });
        connect(control<QPushButton>(IDC_RESET), &QPushButton::clicked, this,
                [this] { RunGuarded([this] { OnReset(); }); });
        FillSlotCombo();
        if (IsDiagnosticMode() == 1) {
            comment->setReadOnly(true);
            combo->setEnabled(false);
        }
        // Comes after the connections, so a stored comment over the limit is cut by the
        // textChanged handler as well.
        UpdateData(0);
        result = 1;
    });
    return result;
}

// Nonzero save reads the comment from the page, zero fills the page. The name goes one way only. A
// result of 0 means the comment is too long, and OnKillActive then refuses to leave the page.
int CPageGeneralModule::UpdateData(int save)
{
    auto* name = control<QLineEdit>(IDC_NAME);
    auto* comment = control<QPlainTextEdit>(IDC_COMMENT);
    if (!name || !comment)
        return 1;
    if (save) {
        m_strComment = comment->toPlainText();
        return m_strComment.size() <= kCommentLimit ? 1 : 0;
    }
    name->setText(m_strName);
    comment->setPlainText(m_strComment);
    return 1;
}

int CPageGeneralModule::OnSetActive()
{
    COnlineSession* session = GetOnlineSession();
    if (auto* reset = control<QPushButton>(IDC_RESET))
        reset->setEnabled(session && session->m_bOnline == 1);
    return CHelpPage::OnSetActive();
}

int CPageGeneralModule::OnKillActive()
{
    if (!UpdateData(1))
        return 0;
    if (m_pModule)
        m_pModule->SetValue(kComment, m_strComment);
    return CHelpPage::OnKillActive();
}

// The check for a known identity matters: entries without one read as -1, and would otherwise all
// match a module that has none either.
bool CPageGeneralModule::IsSameModule(CAppParamGroup* entry) const
{
    return m_nIdentity >= 0 && IntOf(entry, devicekeys::kIdentifyModule, -1) == m_nIdentity;
}

void CPageGeneralModule::FillSlotCombo()
{
    auto* combo = control<QComboBox>(IDC_SLOT);
    auto* label = control<QLabel>(IDC_SLOT_LABEL);
    combo->clear();
    m_pChassis = m_pModule->GetParent();
    CAppParamGroup* device = m_pChassis ? m_pChassis->GetParent() : nullptr;
    // The slot can be chosen only if the chassis has no size parameter and a display slot is found
    // two levels above the module. Otherwise the combo stays hidden and empty, which makes
    // ApplySlotChange return without moving anything.
    const bool shown = m_pChassis && !ParamAt<CAppParam>(m_pChassis, devicekeys::kChassisSize) &&
                       ParamAt<CAppParamEnumSingle>(m_pModule, QStringLiteral("..\\..\\") + kDisplaySlot);
    combo->setVisible(shown);
    label->setVisible(shown);
    if (!shown)
        return;
    // A module the library does not know has no legal slot.
    m_LegalSlots.clear();
    if (QRNXML_ELEMENT* element = CUserRuleLoadEds::FindEdsListEntry(TextOf(m_pModule, kEdsFile), 0))
        m_LegalSlots = LegalSlots(element, ToAnsi(TextOf(m_pChassis, kEdsFile)));
    m_nIdentity = IntOf(m_pModule, devicekeys::kIdentifyModule, -1);
    // FitsAt searches this table, so it has to be complete before the loop that fills the combo.
    m_SlotTable.clear();
    ForEachChildGroup(m_pChassis, [&](CAppParamGroup* entry) {
        if (ParamAt<CAppParam>(entry, kEdsFile) && ParamAt<CAppParam>(entry, kSlotIndex))
            m_SlotTable.append({entry, IntOf(entry, kSlotIndex, 0)});
    });
    QString own;
    ForEachChildGroup(m_pChassis, [&](CAppParamGroup* entry) {
        const QString file = TextOf(entry, kEdsFile);
        // A slot is offered if its entry has no EDS file, is this module, or is another part of
        // it; slots taken by other modules are skipped.
        if (!file.isEmpty() && entry != m_pModule && !IsSameModule(entry))
            return;
        if (!ParamAt<CAppParam>(entry, kSlotIndex))
            return;
        const int slot = IntOf(entry, kSlotIndex, 0);
        // A module of width 1 needs just the slot under test, which the checks above have already
        // found usable.
        if (!m_LegalSlots.contains(slot) || (m_nWidth > 1 && !FitsAt(slot)))
            return;
        QString text;
        GetDisplaySlotText(text, device, slot);
        combo->addItem(text, slot);
        if (entry == m_pModule)
            own = text;
    });
    // Sorting changes the positions, so the module's own entry is found again by its text. The
    // slot number travels with each item as its data.
    combo->model()->sort(0);
    combo->setCurrentIndex(combo->findText(own));
}

// The slot is that of the connecting part, and the offset counts the parts below it. With slot 5,
// width 3 and offset 1, slots 4, 5 and 6 must each have an entry that is empty or belongs to this
// module; a slot without an entry fails.
bool CPageGeneralModule::FitsAt(int slot) const
{
    for (int part = slot - m_nOffset; part < slot - m_nOffset + m_nWidth; ++part) {
        bool found = false;
        for (const auto& [entry, index] : m_SlotTable) {
            if (index != part)
                continue;
            if (TextOf(entry, kEdsFile).isEmpty() || entry == m_pModule || IsSameModule(entry))
                found = true;
        }
        if (!found)
            return false;
    }
    return true;
}

void CPageGeneralModule::OnSlotChosen()
{
    auto* combo = control<QComboBox>(IDC_SLOT);
    if (combo->currentIndex() < 0 || !m_pModule)
        return;
    m_pModule->SetValue(kSlotIndex, quint32(combo->currentData().toInt()));
    if (CNextPrevSheet* sheet = GetSheet())
        sheet->DisableNavigation();
}

// Gives the first entry at the slot other than the excepted one, or null. The default of -1 keeps
// an unreadable index from passing as slot 0.
CAppParamGroup* CPageGeneralModule::EntryAtSlot(int slot, CAppParamGroup* except) const
{
    CAppParamGroup* found = nullptr;
    ForEachChildGroup(m_pChassis, [&](CAppParamGroup* entry) {
        if (!found && entry != except && ParamAt<CAppParam>(entry, kSlotIndex) &&
            IntOf(entry, kSlotIndex, -1) == slot)
            found = entry;
    });
    return found;
}

void CPageGeneralModule::ApplySlotChange()
{
    auto* combo = control<QComboBox>(IDC_SLOT);
    if (!m_pModule || !m_pChassis || !combo || combo->count() == 0 || combo->currentIndex() < 0)
        return;
    const int target = combo->currentData().toInt();
    const int origin = m_nInitialSlot;
    if (target == origin)
        return;
    // OnSlotChosen has already put the target into the opened part. Without going back to the
    // origin, the search below would miss that part at its old slot.
    m_pModule->SetValue(kSlotIndex, quint32(origin));
    // Lower: the parts from the first to the last; higher: from the last
    // to the first, so that no part lands on one still to move.
    const bool lower = target < origin;
    // Distance of the first part to move from the connecting part. Width 3, offset 1, from slot 5
    // to 4: distances 1, 0, -1 move 4 to 3, 5 to 4, 6 to 5. From 5 to 6 they move 6 to 7, 5 to 6,
    // 4 to 5.
    int distance = lower ? m_nOffset : m_nWidth - m_nOffset - 1;
    for (int moved = 0; moved < m_nWidth; ++moved, --distance) {
        const int from = lower ? origin - distance : origin + distance;
        const int to = lower ? target - distance : target + distance;
        CAppParamGroup* part = nullptr;
        ForEachChildGroup(m_pChassis, [&](CAppParamGroup* entry) {
            // Asking for an EDS file passes over empty entries, which hold slot numbers too.
            if (!part && IntOf(entry, kSlotIndex, -1) == from && !TextOf(entry, kEdsFile).isEmpty())
                part = entry;
        });
        if (!part)
            return;
        // The occupant of the target goes first, so that two entries never share a slot. When the
        // ranges overlap, this can be the empty entry left by the part moved just before.
        RemoveChassisModule(m_pChassis, EntryAtSlot(to, part));
        part->SetValue(kSlotIndex, quint32(to));
        NewEmptyEntry(m_pChassis, from);
    }
}

void CPageGeneralModule::OnReset()
{
    if (CAppTools::MessageBoxW(ProtocolString(kResetQuestionText), kBoxYesNo | kBoxExclamation) != kAnswerYes)
        return;
    const kel::detail::WaitCursor wait;
    auto* combo = control<QComboBox>(IDC_SLOT);
    if (!combo || combo->currentIndex() < 0) {
        CAppTools::MessageBoxW(ProtocolString(kNoSlotText), kBoxOk | kBoxExclamation);
        return;
    }
    const int slot = combo->currentData().toInt();
    CAppParamGroup* device = m_pChassis ? m_pChassis->GetParent() : nullptr;
    CAppParamAddress* address = ParamAt<CAppParamAddress>(device, kAddress);
    QByteArray bytes;
    if (address)
        address->GetData(bytes);
    // A missing address parameter leaves the array empty, so this one check covers it along with a
    // short value. The bytes 1, 2, 3, 4 are read as 0x04030201.
    if (bytes.size() < 4)
        RaiseBadPointer(__FILE__, __LINE__);
    // The helper takes the address as the configuration stores it.
    const quint32 ip = qFromLittleEndian<quint32>(bytes.constData());
    quint32 status = 0;
    CQRN_EipExpMsg helper;
    helper.SendToSlot(ip, quint8(slot), kIdentityClass, kIdentityInstance, kResetService, nullptr, 0,
                      &status);
}
