// The chassis page: its controls, the chassis chosen and its slot rows, the
// configured modules loaded, and the chassis identity stored.

#include "CPageChassis.h"

#include "CEDSSheet.h"
#include "ChassisPageTools.h"

#include "CSlotListTable.h"
#include "UserDeviceModel.h"
#include "UserDeviceQueries.h"
#include "UserDeviceHelpers.h"
#include "UserConnectionQueries.h"
#include "UserParamHelpers.h"
#include "COnlineSession.h"

#include "CEdsFileName.h"
#include "CUserRuleLoadEds.h"
#include "EdsListXml.h"

#include "UserConfigKeys.h"
#include "UserTreeWalk.h"

#include "BaseDeviceServices.h"
#include "BaseEdsServices.h"
#include "BaseGlobalEntry.h"
#include "BaseHostMessages.h"

#include "CAppParamGroup.h"
#include "CAppTools.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTreeWidget>

namespace {

using namespace userkeys;
using namespace chassispage;

constexpr unsigned kModuleColumnText = 11661;
constexpr unsigned kSlotColumnText = 11662;
constexpr unsigned kDeviceColumnText = 11136;
constexpr unsigned kNoLibraryText = 11126;
// A format text that takes the name of the module entry.
constexpr unsigned kModuleUnknownText = 11127;
// Asked before a smaller chassis cuts off slots that hold modules.
constexpr unsigned kDeletesModulesText = 11138;

} // namespace

CPageChassis::CPageChassis() : CHelpPage(kDialogId)
{
    m_dropCursor = QCursor(Qt::DragCopyCursor);
    m_noDropCursor = QCursor(Qt::ForbiddenCursor);
}

CPageChassis::CPageChassis(CAppParam* device, CAppResources* resources) : CPageChassis()
{
    m_pDevice = device;
    m_pResources = resources;
}

CPageChassis::~CPageChassis()
{
    // The slot list is owned by the page. It goes here, while the table it was made on still
    // exists, since Qt deletes the child widgets only in the base destructor.
    delete m_pSlotList;
}

template <typename T> T* CPageChassis::control(unsigned id) const
{
    // Controls carry their decimal id as object name. The result is null when the page has no such
    // control or it is of another type than T.
    return findChild<T*>(QString::number(id));
}

int CPageChassis::OnInitDialog()
{
    // Stays 0 unless the guarded block runs to its end: the early returns below leave only the
    // lambda, so each of them reports a page that was not set up.
    int result = 0;
    RunGuarded([&] {
        CHelpPage::OnInitDialog();
        auto* available = control<QTreeWidget>(IDC_AVAILABLE);
        auto* configured = control<QTableWidget>(IDC_CONFIGURED);
        if (!available || !configured)
            KEL_THROW(QStringLiteral("InsertColumn error"));
        available->setColumnCount(1);
        available->setHeaderLabels({ProtocolString(kModuleColumnText)});
        available->setRootIsDecorated(false);
        available->setSelectionMode(QAbstractItemView::SingleSelection);
        // An item view gets its mouse events on the viewport and its keys on the view itself, so
        // the available list is filtered on both: here for the start of a drag, below for Insert.
        available->viewport()->installEventFilter(this);
        configured->setColumnCount(2);
        configured->setHorizontalHeaderLabels(
            {ProtocolString(kSlotColumnText), ProtocolString(kDeviceColumnText)});
        configured->setSelectionBehavior(QAbstractItemView::SelectRows);
        configured->setSelectionMode(QAbstractItemView::SingleSelection);
        configured->setEditTriggers(QAbstractItemView::NoEditTriggers);
        configured->verticalHeader()->hide();
        configured->installEventFilter(this);
        available->installEventFilter(this);
        // Made before the signals are connected and the rows filled, because RowEntry reads the
        // entries of the rows through it.
        m_pSlotList = new CSlotListTable(configured);
        ConnectControls();

        CAppParamGroup* device = m_pDevice ? m_pDevice->GetGroup() : nullptr;
        QString file;
        if (!device || !ParamAt<CAppParam>(device, kEdsFile) || !device->GetValue(kEdsFile, file))
            return;
        if (IsFlexModule(m_pDevice) || m_bChassisOnly)
            ShowSizeControls(false);
        if (m_bChassisOnly)
            control<QComboBox>(IDC_CHASSIS)->setEnabled(false);
        // The library element of the device itself. It is what InitNewChassis and OnChassisChosen
        // put into the slots, so the page does not go on without it.
        m_pDeviceEntry = CUserRuleLoadEds::FindEdsListEntry(file, 0);
        if (!m_pDeviceEntry)
            return;
        InitChassis();
        if (auto* sheet = dynamic_cast<CEDSSheet*>(GetSheet()))
            sheet->SetChassisRequired(0);
        // Comes after InitChassis, so the chassis can be seen but not changed. UpdateButtons
        // repeats the test, since it runs on every change of the selection and would enable the
        // buttons again.
        if (IsDiagnosticMode() == 1) {
            control<QComboBox>(IDC_CHASSIS)->setEnabled(false);
            SetModuleButtonsEnabled(false);
        }
        result = 1;
    });
    return result;
}

int CPageChassis::OnSetActive()
{
    RunGuarded([&] {
        COnlineSession* session = GetOnlineSession();
        const bool online = session && session->m_bOnline == 1;
        control<QPushButton>(IDC_SET_SIZE)->setEnabled(online);
        control<QPushButton>(IDC_GET_SIZE)->setEnabled(online);
        // With the first module selected, Add has something to place at once.
        auto* available = control<QTreeWidget>(IDC_AVAILABLE);
        if (available->topLevelItemCount() > 0)
            available->setCurrentItem(available->topLevelItem(0));
        auto* configured = control<QTableWidget>(IDC_CONFIGURED);
        if (configured->rowCount() > 0) {
            configured->selectRow(0);
            configured->setFocus();
        }
        // Called directly because selectRow signals nothing when row 0 is already selected or the
        // table has no rows.
        UpdateButtons();
    });
    return CHelpPage::OnSetActive();
}

int CPageChassis::UpdateData(int save)
{
    QLabel* configuredSize = control<QLabel>(IDC_CONFIGURED_SIZE);
    QLabel* readSize = control<QLabel>(IDC_READ_SIZE);
    if (!configuredSize || !readSize)
        return 1;
    // Nonzero reads the two labels into the strings, zero writes the strings to the labels. A page
    // without the labels counts as done.
    if (save) {
        m_strConfiguredSize = configuredSize->text();
        m_strReadSize = readSize->text();
    } else {
        configuredSize->setText(m_strConfiguredSize);
        readSize->setText(m_strReadSize);
    }
    return 1;
}

void CPageChassis::ConnectControls()
{
    auto* combo = control<QComboBox>(IDC_CHASSIS);
    // The activated signal comes only from a choice by the user. The setCurrentIndex calls in
    // FillChassisChoices and OnChassisChosen therefore do not start OnChassisChosen again.
    connect(combo, &QComboBox::activated, this, [this](int) { RunGuarded([this] { OnChassisChosen(); }); });
    connect(control<QPushButton>(IDC_ADD), &QPushButton::clicked, this,
            [this] { RunGuarded([this] { OnAdd(); }); });
    connect(control<QPushButton>(IDC_REMOVE), &QPushButton::clicked, this,
            [this] { RunGuarded([this] { OnRemove(); }); });
    connect(control<QPushButton>(IDC_NEXT), &QPushButton::clicked, this,
            [this] { RunGuarded([this] { OnMoveNext(); }); });
    connect(control<QPushButton>(IDC_PREVIOUS), &QPushButton::clicked, this,
            [this] { RunGuarded([this] { OnMovePrevious(); }); });
    connect(control<QPushButton>(IDC_SET_SIZE), &QPushButton::clicked, this,
            [this] { RunGuarded([this] { OnSetChassisSize(); }); });
    connect(control<QPushButton>(IDC_GET_SIZE), &QPushButton::clicked, this,
            [this] { RunGuarded([this] { OnGetChassisSize(); }); });
    auto* available = control<QTreeWidget>(IDC_AVAILABLE);
    connect(available, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem*, int) {
        // OnAdd does not test the diagnostic mode itself, and a double click does not pass through
        // the disabled Add button.
        if (IsDiagnosticMode() != 1)
            RunGuarded([this] { OnAdd(); });
    });
    auto* configured = control<QTableWidget>(IDC_CONFIGURED);
    // Bound to the selection model the table has now; giving the table another model would lose
    // this connection.
    connect(configured->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { RunGuarded([this] { UpdateButtons(); }); });
}

void CPageChassis::ShowSizeControls(bool visible)
{
    for (unsigned id : {unsigned(IDC_SET_SIZE), unsigned(IDC_GET_SIZE), unsigned(IDC_CONFIGURED_SIZE),
                        unsigned(IDC_READ_SIZE)})
        if (QWidget* widget = control<QWidget>(id))
            widget->setVisible(visible);
}

void CPageChassis::SetModuleButtonsEnabled(bool enabled)
{
    for (unsigned id : {unsigned(IDC_ADD), unsigned(IDC_REMOVE), unsigned(IDC_NEXT), unsigned(IDC_PREVIOUS)})
        if (QWidget* button = control<QWidget>(id))
            button->setEnabled(enabled);
}

// --- The chassis and its slot rows ------------------------------------------

void CPageChassis::InitChassis()
{
    if (!g_pEdsList) {
        SendHostMessage(ProtocolString(kNoLibraryText), 0);
        return;
    }
    control<QComboBox>(IDC_CHASSIS)->clear();
    CAppParamGroup* device = m_pDevice->GetGroup();
    if (!ParamAt<CAppParamGroup>(device, devicekeys::kModular))
        return;
    // A modular device always has its chassis group; without one there is
    // no model to keep in step, and the page stays empty.
    m_pChassis = FirstChassisGroup(device);
    if (!m_pChassis)
        return;
    // Read before StoreChassisIdentity overwrites it at the end. An empty name means that no
    // chassis was stored yet, which decides below between placing the device anew and loading the
    // stored modules.
    const QString currentFile = TextOf(m_pChassis, kEdsFile);
    m_pChassis->SetRef(device->GetKey());
    FillChassisChoices(currentFile);

    // Needs the chosen chassis from FillChassisChoices, and must come before
    // LoadConfiguredModules, which looks each stored file up in this list.
    FillAvailableModules();
    // Old rows go first, since WriteSlotRows adds and relabels rows but does not remove surplus
    // ones.
    control<QTableWidget>(IDC_CONFIGURED)->setRowCount(0);
    QStringList texts;
    int count = 0;
    if (!ChosenChassisFile().isEmpty())
        BuildDisplaySlotEnum(ChosenChassisFile(), device, texts, count);
    WriteSlotRows(texts, count);
    if (currentFile.isEmpty())
        InitNewChassis();
    else
        LoadConfiguredModules();
    // Also stores a choice that FillChassisChoices made by default, so the chassis group agrees
    // with what the combo shows.
    StoreChassisIdentity();
}

void CPageChassis::FillChassisChoices(const QString& currentFile)
{
    // A chassis is offered only when the device's EDS names it and the library lists it. The
    // choices follow the order of the device's racks, with one for each rack found, as the inner
    // loop stops at its first match.
    auto* combo = control<QComboBox>(IDC_CHASSIS);
    QRNXML_ELEMENT* chassisList = QRNXML_FindElement(g_pEdsList, "List_EDS\\Chassis");
    int selected = -1;
    ForEachChildOf(
        ParamAt<CAppParamGroup>(m_pDevice->GetGroup(), devicekeys::kModular), [&](CAppParam* child) {
            CUserParamRack* rack = RackOf(child);
            if (!rack)
                return;
            QString name;
            rack->GetEdsFileName(name);
            const QByteArray wanted = ToAnsi(name);
            for (QRNXML_ELEMENT* file = chassisList ? chassisList->child : nullptr; file; file = file->next) {
                const QByteArray listed =
                    EdsAttribute(file, "FileName", kFileNameLimit).value_or(QByteArray());
                if (listed.compare(wanted, Qt::CaseInsensitive) != 0)
                    continue;
                QString text;
                CUserRuleLoadEds::GetEdsEntryDisplayNameByOption(text, file);
                // The item keeps a plain pointer into the library list, which ChosenChassis casts
                // back. The page does not own it, so the list must outlive the choices.
                combo->addItem(text, QVariant::fromValue(static_cast<void*>(file)));
                if (!currentFile.isEmpty() && FromAnsi(listed) == currentFile)
                    selected = combo->count() - 1;
                break;
            }
        });
    // When the stored chassis is not among the choices the first one is taken; with no choices at
    // all the index stays -1 and ChosenChassis gives null.
    if (selected < 0 && combo->count() > 0)
        selected = 0;
    combo->setCurrentIndex(selected);
    m_nPreviousChoice = selected;
}

QRNXML_ELEMENT* CPageChassis::ChosenChassis() const
{
    auto* combo = control<QComboBox>(IDC_CHASSIS);
    if (!combo || combo->currentIndex() < 0)
        return nullptr;
    // The cast must match the void pointer that FillChassisChoices stored.
    return static_cast<QRNXML_ELEMENT*>(combo->currentData().value<void*>());
}

QString CPageChassis::ChosenChassisFile() const
{
    return ListText(ChosenChassis(), "FileName", kFileNameLimit);
}

void CPageChassis::WriteSlotRows(const QStringList& texts, int count)
{
    // Only the slot column is written and only missing rows are added, so existing rows keep their
    // occupants. Rows past the count stay until ShrinkTo removes them.
    auto* table = control<QTableWidget>(IDC_CONFIGURED);
    for (int row = 0; row < count; ++row) {
        if (row >= table->rowCount())
            table->insertRow(row);
        QTableWidgetItem* slot = table->item(row, 0);
        if (!slot) {
            slot = new QTableWidgetItem;
            table->setItem(row, 0, slot);
        }
        slot->setText(texts.value(row));
    }
    // The size shown is one less than the number of rows: 8 rows give 7.
    m_strConfiguredSize = QString::number(count - 1);
    UpdateData(0);
}

void CPageChassis::InitNewChassis()
{
    if (!LibraryFileExists(ChosenChassisFile()) || !m_pDeviceEntry)
        return;
    int offset = 0;
    int width = 1;
    CUserRuleLoadEds::GetChassisSlotInfo(m_pDeviceEntry, offset, width);
    // FindPlace returns the connecting slot, not the first one. With offset 1, width 2 and place 3
    // the device takes rows 2 and 3, and the loop below gives rows 0, 1 and 4 onwards their empty
    // entries. On a negative place FindPlace has already shown its message.
    const int place = FindPlace(0, offset, width, m_pDeviceEntry);
    if (place < 0)
        return;
    PlaceModuleInSlots(m_pDeviceEntry, place - offset, width, m_pChassis, m_pSlotList);
    for (int row = 0; row < RowCount(); ++row)
        if (row < place - offset || row >= place - offset + width)
            m_pSlotList->SetRow(row, EmptyText(), NewEmptyEntry(m_pChassis, row));
    m_pSlotList->FitColumns();
}

void CPageChassis::LoadConfiguredModules()
{
    CAppParamGroup* device = m_pDevice->GetGroup();
    ForEachChildGroup(m_pChassis, [&](CAppParamGroup* entry) {
        // Child groups without an EDS file parameter are not slot entries for this page and are
        // passed over.
        if (!ParamAt<CAppParam>(entry, kEdsFile))
            return;
        const QString file = TextOf(entry, kEdsFile);
        const int row = IntOf(entry, kSlotIndex, 0);
        // An entry whose slot lies outside the chosen chassis gets no row.
        if (row < 0 || row >= RowCount())
            return;
        if (file.isEmpty()) {
            // An empty slot keeps its stored entry rather than getting a new one.
            m_pSlotList->SetRow(row, EmptyText(), entry);
        } else if (AvailableElement(file) || IsSameEdsFile(entry, device)) {
            QString text;
            GetSlotOccupantText(entry, text);
            m_pSlotList->SetRow(row, text, entry);
        } else {
            // The user is told the entry's name and the row is left without it; the loading goes
            // on with the next entry.
            SendHostMessage(KelFormat(ProtocolString(kModuleUnknownText), entry->GetName()), 1);
        }
    });
    m_pSlotList->FitColumns();
}

void CPageChassis::OnChassisChosen()
{
    CAppParamGroup* device = m_pDevice ? m_pDevice->GetGroup() : nullptr;
    if (!device || !m_pChassis || !LibraryFileExists(ChosenChassisFile()))
        return;
    QStringList texts;
    int count = 0;
    // The new size is worked out before anything is changed, so that answering No leaves rows and
    // entries as they were.
    BuildDisplaySlotEnum(ChosenChassisFile(), device, texts, count);
    const int oldCount = RowCount();
    bool cutsModules = false;
    // Only the rows that would vanish matter for the question: from 10 slots to 7 these are rows
    // 7, 8 and 9.
    for (int row = count; row < oldCount; ++row)
        if (CAppParamGroup* entry = RowEntry(row); entry && !TextOf(entry, kEdsFile).isEmpty())
            cutsModules = true;
    if (cutsModules && CAppTools::MessageBoxW(ProtocolString(kDeletesModulesText),
                                              kBoxYesNo | kBoxExclamation) != kAnswerYes) {
        // The combo already shows the new choice and is put back to the last accepted one.
        if (m_nPreviousChoice >= 0)
            control<QComboBox>(IDC_CHASSIS)->setCurrentIndex(m_nPreviousChoice);
        return;
    }
    // The combo holds the new chassis by now, so this lists what it accepts; DropRefusedModules
    // below judges the placed modules by that list.
    FillAvailableModules();
    WriteSlotRows(texts, count);
    if (count >= oldCount) {
        // The old row count was taken before WriteSlotRows added rows, so exactly the new ones get
        // an empty entry.
        for (int row = oldCount; row < count; ++row)
            m_pSlotList->SetRow(row, EmptyText(), NewEmptyEntry(m_pChassis, row));
    } else {
        ShrinkTo(count);
    }
    DropRackOptimizationWithoutModule();
    DropRefusedModules();
    // A refused module dropped above may have been the last that kept the
    // device's rack connection.
    DropRackOptimizationWithoutModule();
    // ShrinkTo may have cut the device's own module away. A modular device keeps its place in the
    // chassis, so it is placed again.
    if (!HoldsDeviceEds())
        PlaceElement(m_pDeviceEntry);
    StoreChassisIdentity();
    UpdateButtons();
    // Set only once the change has gone through, so a later No returns to this chassis.
    m_nPreviousChoice = control<QComboBox>(IDC_CHASSIS)->currentIndex();
}

// The rows from the last down to the new count go with their entries; a
// module that the new end cuts loses its slots before the end as well.
void CPageChassis::ShrinkTo(int count)
{
    auto* table = control<QTableWidget>(IDC_CONFIGURED);
    // Going down from the end keeps the indexes of the rows still to be handled valid.
    for (int row = table->rowCount() - 1; row >= count; --row) {
        CAppParamGroup* entry = RowEntry(row);
        // The row at the new end is handled last. Its part number tells how many slots of the same
        // module lie before it: with count 7 and a module on rows 5 to 7, row 7 is part 2 and rows
        // 5 and 6 are emptied. Part 0 starts at the cut and leaves nothing behind.
        if (row == count && entry) {
            const int part = IntOf(entry, devicekeys::kMultipleSlot, 0);
            for (int before = row - part; before < row; ++before)
                if (before >= 0)
                    EmptyRow(before);
        }
        // The entry was fetched before this, as the row can no longer give it afterwards.
        table->removeRow(row);
        RemoveEntry(entry);
    }
}

void CPageChassis::DropRackOptimizationWithoutModule()
{
    if (!ChassisHasRackOptModule(m_pChassis, m_pDevice, nullptr))
        RemoveRackOptConnection(m_pDevice);
}

// The modules the chosen chassis does not accept where they stand are
// removed, each with all its slots.
void CPageChassis::DropRefusedModules()
{
    CAppParamGroup* device = m_pDevice->GetGroup();
    for (int row = 0; row < RowCount(); ++row) {
        CAppParamGroup* entry = RowEntry(row);
        // The device's own module is not judged here; OnChassisChosen only checks afterwards that
        // it is still present.
        if (!entry || IsSameEdsFile(entry, device))
            continue;
        // An entry without the EDS file parameter is replaced by a proper empty one.
        if (!ParamAt<CAppParam>(entry, kEdsFile)) {
            EmptyRow(row);
            continue;
        }
        const QString file = TextOf(entry, kEdsFile);
        if (file.isEmpty())
            continue;
        const QList<QRNXML_ELEMENT*> matching = AvailableElements(file);
        bool kept = false;
        // Legal slots apply to the connecting part alone. Another part stays as long as the
        // chassis offers its file, and its connecting part takes it along through EmptyOtherParts
        // when refused.
        if (!IsConnectingPart(entry)) {
            kept = !matching.isEmpty();
        } else {
            for (QRNXML_ELEMENT* element : matching) {
                if (IsLegalSlot(element, row)) {
                    kept = true;
                    break;
                }
                EmptyOtherParts(row);
            }
        }
        // The row itself goes last, because EmptyOtherParts reads the identity, first slot and
        // width of the module from its entry.
        if (!kept)
            EmptyRow(row);
    }
}

bool CPageChassis::HoldsDeviceEds() const
{
    CAppParamGroup* device = m_pDevice->GetGroup();
    for (int row = 0; row < RowCount(); ++row)
        if (CAppParamGroup* entry = RowEntry(row); entry && IsSameEdsFile(entry, device))
            return true;
    return false;
}

void CPageChassis::EmptyRow(int row)
{
    // The old entry leaves the chassis group before the new empty one is made for the same slot,
    // which keeps one entry per slot.
    RemoveEntry(RowEntry(row));
    m_pSlotList->SetRow(row, EmptyText(), NewEmptyEntry(m_pChassis, row));
}

// The other slots of the module whose connecting part the row holds.
void CPageChassis::EmptyOtherParts(int row)
{
    CAppParamGroup* entry = RowEntry(row);
    // A module without an identity reads as -1 and then no other row is touched, since its parts
    // could not be told from those of others.
    const int identity = IntOf(entry, devicekeys::kIdentifyModule, -1);
    const int first = row - IntOf(entry, devicekeys::kMultipleSlot, 0);
    // With the connecting part on row 4 as part 1 of a module of width 3, rows 3 and 5 are
    // emptied. Row 4 is left out, so its entry stays valid for the width in the loop condition.
    for (int other = first; other < first + ModuleWidth(entry); ++other) {
        CAppParamGroup* part = RowEntry(other);
        if (other != row && part && identity >= 0 && IntOf(part, devicekeys::kIdentifyModule, -1) == identity)
            EmptyRow(other);
    }
}

void CPageChassis::RemoveEntry(CAppParamGroup* entry)
{
    RemoveChassisModule(m_pChassis, entry);
}

void CPageChassis::StoreChassisIdentity()
{
    QRNXML_ELEMENT* chosen = ChosenChassis();
    const auto file = EdsAttribute(chosen, "FileName", kFileNameLimit);
    const auto product = EdsAttribute(chosen, "ProdName", kTextLimit);
    // Without a chosen file and product name the group keeps its former identity; a missing
    // catalog number is stored as empty text.
    if (!m_pChassis || !file || !product)
        return;
    m_pChassis->SetName(FromAnsi(*product));
    SetTextByKey(m_pChassis, kEdsFile, *file);
    SetTextByKey(m_pChassis, devicekeys::kCatalog,
                 EdsAttribute(chosen, "Catalog", kTextLimit).value_or(QByteArray()));
    m_pChassis->SetRef(m_pDevice->GetKey());
}
