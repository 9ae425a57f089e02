// The pages of the items declaration sheet.

#include "CItemAddPage.h"

#include "CItemBitNameDlg.h"
#include "CItemOtherNameDlg.h"
#include "CUseTag.h"
#include "ConsoleStrings.h"
#include "DialogControls.h"
#include "ItemImages.h"
#include "ItemNames.h"
#include "ItemRecords.h"
#include "ItemTypes.h"
#include "MessageBoxes.h"

#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cfloat>

namespace {

// Shows a module's inputs or outputs as a list with a row per bit or per byte, where items are
// declared on free rows and deleted from occupied ones. Each row holds an image number and a name,
// and ItemOfRow finds the record behind a row by looking that name up in m_pNames. OnDefine gets
// names and type from the subclass's AskNames, then NewRecord stores the records and ShowItem
// draws them; OnDelete clears rows and drops or marks records. The list is filled by OnInitDialog,
// on the first activation that has a module.
constexpr unsigned kOffsetEquipText = 7002;
constexpr unsigned kOffsetModuleText = 7003;
constexpr unsigned kBitInByteText = 7004;
constexpr unsigned kItemNameText = 33660;
constexpr unsigned kDeleteAskText = 7035;
constexpr unsigned kSomeKeptText = 180;
constexpr unsigned kInputBitHelp = 33679;
constexpr unsigned kInputNumericHelp = 33680;
constexpr unsigned kOutputBitHelp = 33681;
constexpr unsigned kOutputNumericHelp = 33682;
constexpr int kOffsetWidth = 65;
constexpr int kBitWidth = 35;
constexpr int kBitNameWidth = 40;
constexpr int kByteNameWidth = 110;

// The name of an item's first row: an array's element 0 carries "[0] ".
QString NameOfRowText(const QString& text)
{
    if (!text.startsWith(u'['))
        return text;
    // ShowItem writes "[0] PUMP" on an array's first row and "[3]" on a later element's. In the
    // first the bracket closes at 2, so the text from 4 on is "PUMP"; in the second, position 4
    // lies past the end and the result is empty, so that row names no item.
    const qsizetype close = text.indexOf(u']');
    return close < 0 ? QString() : text.mid(close + 2);
}

void SetPropsDefaults(st_tag& item)
{
    ST_ITEM_PROPS& props = item.desc.Props();
    props.dwFlags = 0;
    props.fDeadband = 0;
    // Reals use the fValue members and other types the dwValue members, and dwReal records which.
    // The lower limit is -FLT_MAX because FLT_MIN is the smallest positive normal float, not the
    // most negative one.
    if (item.dwDataType == kItemReal) {
        props.dwFormat = kFormatSigned;
        props.dwReal = 1;
        props.lower.fValue = -FLT_MAX;
        props.upper.fValue = FLT_MAX;
        props.scaling.fValue = 1.0f;
        props.constant.fValue = 0.0f;
        return;
    }
    static constexpr quint32 kUpper[] = {1, 255, 65535, 4294967295u};
    props.dwFormat = kFormatUnsigned;
    props.dwReal = 0;
    props.lower.dwValue = 0;
    // The data type is the index: type 1 gets 255, type 2 gets 65535. Types beyond the table get 0
    // instead of a read past its end.
    props.upper.dwValue = item.dwDataType < 4 ? kUpper[item.dwDataType] : 0;
    props.scaling.dwValue = 1;
    props.constant.dwValue = 0;
}

} // namespace

CItemAddPage::CItemAddPage(const ItemUi& ui, quint32 direction, bool bits, unsigned helpId, QWidget* parent)
    : QWidget(parent), m_ui(ui), m_nDirection(direction), m_bBits(bits), m_nHelpId(helpId)
{
    setObjectName(QString::number(kTemplateId));
    m_pList = new QTreeWidget(this);
    m_pList->setObjectName(QStringLiteral("1000"));
    m_pList->setRootIsDecorated(false);
    m_pList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_pList->setContextMenuPolicy(Qt::CustomContextMenu);
    // The page sees the list's key presses first, in eventFilter.
    m_pList->installEventFilter(this);
    m_pDefine = MakeButton(this, 1003, QStringLiteral("De&fine Item(s)"));
    m_pDelete = MakeButton(this, 1008, QStringLiteral("&Delete Item(s)"));
    m_pRoot = new QLineEdit(this);
    m_pRoot->setObjectName(QStringLiteral("5205"));
    SetUpperCaseStyle(m_pRoot);
    m_pHelp = new QLabel(this);
    m_pHelp->setObjectName(QStringLiteral("5297"));
    m_pHelp->setWordWrap(true);
    auto* rootBox = new QGroupBox(QStringLiteral("Default Items Name Root:"), this);
    auto* rootLayout = new QHBoxLayout(rootBox);
    rootLayout->addWidget(m_pRoot);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(m_pDefine);
    buttons->addWidget(m_pDelete);
    buttons->addWidget(rootBox);
    buttons->addWidget(m_pHelp);
    buttons->addStretch();
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(m_pList, 1);
    layout->addLayout(buttons);
    // The filter runs before the list has acted on a key, so the buttons are refreshed a little
    // later, when the selection has changed. Each further key restarts the delay.
    m_buttonTimer.setSingleShot(true);
    m_buttonTimer.setInterval(kButtonDelayMs);
    connect(&m_buttonTimer, &QTimer::timeout, this, &CItemAddPage::UpdateButtons);
    connect(m_pDefine, &QPushButton::clicked, this, &CItemAddPage::OnDefine);
    connect(m_pDelete, &QPushButton::clicked, this, &CItemAddPage::OnDelete);
    connect(m_pList, &QTreeWidget::clicked, this, &CItemAddPage::OnClicked);
    connect(m_pList, &QTreeWidget::doubleClicked, this, &CItemAddPage::OnActivated);
    // No menu is shown: a right click does the same as a double click.
    connect(m_pList, &QTreeWidget::customContextMenuRequested, this, &CItemAddPage::OnActivated);
}

void CItemAddPage::OnInitDialog()
{
    // Without a module m_bStarted stays false, so a later activation tries again; once filled, the
    // list is not filled a second time.
    if (m_bStarted || !m_pModule)
        return;
    m_bStarted = true;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_pList->setUpdatesEnabled(false);
    m_pHelp->setText(ConsoleString(m_nHelpId));
    m_pRoot->setText(m_pModule->strRoot);
    // Full-row selection; the rows alternate their shade in place of grid
    // lines, which the list has none of.
    if (m_bListStyle) {
        m_pList->setAllColumnsShowFocus(true);
        m_pList->setAlternatingRowColors(true);
    }
    InsertColumns();
    // The module's first bit within the device: the sum of the sizes, in bits, of the modules
    // listed before it. Earlier modules of 16 and 8 input bits give 24, which InsertRows shows as
    // byte 3.
    m_nAreaStart = 0;
    if (m_pDevice)
        for (const auto& module : m_pDevice->modules) {
            if (module.get() == m_pModule)
                break;
            m_nAreaStart += m_nDirection == kItemOutput ? module->nOutputSize : module->nInputSize;
        }
    // The rows must exist before ShowItem can write on them. Items of the other direction, or of
    // the other sort (bit or numeric), are left out.
    InsertRows();
    for (const auto& item : m_pModule->items)
        if (item->dwDirection == m_nDirection && (item->dwDataType == kItemBit) == m_bBits)
            ShowItem(*item);
    FitNameColumn();
    m_pList->setUpdatesEnabled(true);
    if (m_nRows > 0) {
        m_pList->setCurrentItem(m_pList->topLevelItem(0));
        m_pList->topLevelItem(0)->setSelected(true);
    }
    m_pList->setFocus();
    UpdateButtons();
    QApplication::restoreOverrideCursor();
}

void CItemAddPage::InsertColumns()
{
    QStringList headers{ConsoleString(kOffsetEquipText), ConsoleString(kOffsetModuleText)};
    if (m_bBits)
        headers.append(ConsoleString(kBitInByteText));
    headers.append(ConsoleString(kItemNameText));
    m_pList->setHeaderLabels(headers);
    // The name column comes last: index 3 when there is a bit column, otherwise 2.
    m_nNameColumn = int(headers.size()) - 1;
    m_pList->setColumnWidth(0, kOffsetWidth);
    m_pList->setColumnWidth(1, kOffsetWidth);
    if (m_bBits)
        m_pList->setColumnWidth(2, kBitWidth);
    m_pList->setColumnWidth(m_nNameColumn, m_bBits ? kBitNameWidth : kByteNameWidth);
}

void CItemAddPage::InsertRows()
{
    const int bits = m_nDirection == kItemOutput ? m_pModule->nOutputSize : m_pModule->nInputSize;
    // Sizes count bits: 20 bits make 20 rows on a bit page but 2 on a byte page, where the last 4
    // bits get no row. A negative size counts as empty.
    m_nRows = m_bBits ? qMax(bits, 0) : qMax(bits, 0) / 8;
    QList<QTreeWidgetItem*> rows;
    rows.reserve(m_nRows);
    for (int row = 0; row < m_nRows; ++row) {
        auto* item = new QTreeWidgetItem;
        // With an area starting at bit 16, row 13 of a bit page reads 3, 1 and 5: byte 16 / 8 + 13
        // / 8 of the device, byte 1 of the module, bit 5 within it.
        QStringList texts;
        if (m_bBits)
            texts = {QString::number(m_nAreaStart / 8 + row / 8), QString::number(row / 8),
                     QString::number(row % 8)};
        else
            texts = {QString::number(m_nAreaStart / 8 + row), QString::number(row)};
        for (int column = 0; column < int(texts.size()); ++column) {
            item->setText(column, texts.at(column));
            item->setTextAlignment(column, Qt::AlignRight | Qt::AlignVCenter);
        }
        rows.append(item);
    }
    // SetRow finds its row through the list, so the rows have to be added before it is called.
    m_pList->addTopLevelItems(rows);
    for (int row = 0; row < m_nRows; ++row)
        SetRow(row, m_bBits ? kFreeBitImage : kFreeByteImage, QString());
}

void CItemAddPage::SetRow(int row, int image, const QString& name)
{
    QTreeWidgetItem* item = m_pList->topLevelItem(row);
    if (!item)
        return;
    // The number is stored beside the icon because RowImage reads it back: it tells free rows,
    // name rows and others apart.
    item->setData(0, kImageRole, image);
    item->setIcon(0, ItemImage(image));
    item->setText(m_nNameColumn, name);
}

int CItemAddPage::RowsOf(const st_tag& item) const
{
    // An array of three 16-bit elements takes 3 * 2 = 6 rows on a byte page; on a bit page each
    // element takes one.
    const int elements = int(item.desc.Count());
    return m_bBits ? elements : elements * int(DataTypeBits(item.dwDataType) / 8);
}

void CItemAddPage::ShowItem(const st_tag& item)
{
    const std::vector<int> images = ItemRowImages(item.dwDataType, item.desc.dwKind, item.desc.Count());
    // The item's place is used directly as a row number, so it counts bits on a bit page and bytes
    // on the other.
    const int first = int(item.desc.dwPlace);
    const bool array = item.desc.dwKind == kItemKindArray;
    const int size = m_bBits ? 1 : int(DataTypeBits(item.dwDataType) / 8);
    for (int index = 0; index < int(images.size()); ++index) {
        const int row = first + index;
        // An item that reaches past the end of the module is drawn only as far as there are rows.
        if (row < 0 || row >= m_nRows)
            break;
        QString name;
        // Only the first row of each element carries text. An array of two-byte elements at place
        // 4 shows "[0] NAME" on row 4, "[1]" on row 6 and "[2]" on row 8, with rows 5, 7 and 9
        // blank. The test for size keeps a type of less than 8 bits from dividing by zero.
        if (size > 0 && index % size == 0) {
            const int element = index / size;
            if (!array)
                name = index == 0 ? item.strName : QString();
            else
                name = element == 0 ? QStringLiteral("[%1] %2").arg(0).arg(item.strName)
                                    : QStringLiteral("[%1]").arg(element);
        }
        SetRow(row, images[size_t(index)], name);
    }
}

void CItemAddPage::FitNameColumn()
{
    const int header =
        m_pList->header()->fontMetrics().horizontalAdvance(m_pList->headerItem()->text(m_nNameColumn));
    m_pList->resizeColumnToContents(m_nNameColumn);
    // Fitting to the contents alone could cut off the heading, so its text width plus 16 is the
    // minimum.
    m_pList->setColumnWidth(m_nNameColumn, qMax(m_pList->columnWidth(m_nNameColumn), header + 16));
}

int CItemAddPage::RowImage(int row) const
{
    const QTreeWidgetItem* item = m_pList->topLevelItem(row);
    return item ? item->data(0, kImageRole).toInt() : -1;
}

QString CItemAddPage::RowName(int row) const
{
    const QTreeWidgetItem* item = m_pList->topLevelItem(row);
    return item ? item->text(m_nNameColumn) : QString();
}

QList<int> CItemAddPage::SelectedRows() const
{
    QList<int> rows;
    for (QTreeWidgetItem* item : m_pList->selectedItems())
        rows.append(m_pList->indexOfTopLevelItem(item));
    // Qt promises no row order for the selected items, while CutSelection, OnDefine and OnDelete
    // all depend on ascending rows.
    std::sort(rows.begin(), rows.end());
    return rows;
}

st_tag* CItemAddPage::ItemOfRow(int row) const
{
    // The rows after an item's first one lead to null, as does every row while there is no name
    // map.
    if (!IsNameRowImage(RowImage(row)) || !m_pNames)
        return nullptr;
    const QString name = NameOfRowText(RowName(row));
    return name.isEmpty() ? nullptr : m_pNames->value(name, nullptr);
}

void CItemAddPage::UpdateButtons()
{
    bool define = false;
    bool erase = false;
    bool occupied = false;
    for (int row : SelectedRows()) {
        const int image = RowImage(row);
        // Defining needs free rows only. One occupied row turns it off, and the flag keeps later
        // free rows from turning it on again: free, occupied, free ends as off.
        if (image != kFreeBitImage && image != kFreeByteImage) {
            occupied = true;
            define = false;
        } else if (!occupied) {
            define = true;
        }
        // One deletable item is enough to enable the button; read-only items in the same selection
        // are refused later, in DeleteRowItem.
        if (const st_tag* item = ItemOfRow(row);
            item && (item->dwEditState == kItemAdded || !item->byReadOnly))
            erase = true;
    }
    m_pDefine->setEnabled(define);
    m_pDelete->setEnabled(erase);
}

void CItemAddPage::CutSelection()
{
    const QList<int> rows = SelectedRows();
    // Keeps the first unbroken run and deselects the rest: of rows 2, 3, 4, 7 and 8, row 7 does
    // not follow 4, so 7 and 8 are dropped.
    for (int index = 1; index < int(rows.size()); ++index)
        if (rows[index] != rows[index - 1] + 1) {
            for (int rest = index; rest < int(rows.size()); ++rest)
                m_pList->topLevelItem(rows[rest])->setSelected(false);
            break;
        }
}

void CItemAddPage::OnClicked()
{
    if (m_pList->selectedItems().isEmpty()) {
        m_pDefine->setEnabled(false);
        m_pDelete->setEnabled(false);
        return;
    }
    CutSelection();
    UpdateButtons();
}

void CItemAddPage::OnActivated()
{
    CutSelection();
    UpdateButtons();
    // Free rows lead to defining, and otherwise a deletable item leads to the delete question.
    if (m_pDefine->isEnabled())
        OnDefine();
    else if (m_pDelete->isEnabled())
        OnDelete();
}

bool CItemAddPage::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_pList && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool control = key->modifiers() & Qt::ControlModifier;
        if (control && key->key() == Qt::Key_A) {
            m_pList->selectAll();
        }
        if (control) {
            // The focus mark goes to the first selected row and away again.
            const QList<int> rows = SelectedRows();
            QTreeWidgetItem* first = m_pList->topLevelItem(rows.isEmpty() ? 0 : rows.front());
            if (first)
                m_pList->setCurrentItem(first, 0, QItemSelectionModel::NoUpdate);
            m_pList->setCurrentIndex(QModelIndex());
        }
        // On the numeric input page both buttons go off at once, until the timer has looked at the
        // new selection.
        if (!m_bBits && m_nDirection == kItemInput) {
            m_pDefine->setEnabled(false);
            m_pDelete->setEnabled(false);
        }
        m_buttonTimer.start();
        // Ctrl+A has been carried out above, so the list must not handle it again; other keys go
        // on to it.
        if (control && key->key() == Qt::Key_A)
            return true;
    }
    return QWidget::eventFilter(watched, event);
}

void CItemAddPage::StoreRoot()
{
    // Before OnInitDialog has filled the field it is empty, and storing it would wipe the module's
    // root.
    if (m_pModule && m_bStarted)
        m_pModule->strRoot = m_pRoot->text();
}

void CItemAddPage::OnKillActive()
{
    StoreRoot();
}

void CItemAddPage::OnSetActive()
{
    OnInitDialog();
    m_pList->setFocus();
}

st_tag* CItemAddPage::NewRecord(quint32 dataType, quint32 kind, int place, quint32 count, const QString& name)
{
    auto item = std::make_unique<st_tag>();
    item->desc.dwKind = kind;
    // The type code goes with the record, so that the store keeps the item.
    item->desc.wType = GetAppType(dataType, m_nDirection, kind);
    item->desc.dwPlace = quint32(place);
    if (kind == kItemKindArray)
        item->desc.array.dwCount = count;
    item->strName = name;
    item->dwDirection = m_nDirection;
    item->dwEditState = kItemAdded;
    item->dwDataType = dataType;
    item->dwOrigin = 0;
    item->byReadOnly = 0;
    // Comes after the data type is set, since the defaults are chosen by it.
    SetPropsDefaults(*item);
    // Taken before the move leaves the unique_ptr empty. The module owns the record and the name
    // map only points at it; the record keeps its address when the list grows.
    st_tag* record = item.get();
    m_pModule->items.push_back(std::move(item));
    if (m_pNames)
        m_pNames->insert(name, record);
    return record;
}

void CItemAddPage::DefineArray(const Definition& definition, int first, int count, int size)
{
    // Rows that do not fill an element stay free: 7 rows of a two-byte type give 3 elements.
    const st_tag* item =
        NewRecord(definition.dataType, kItemKindArray, first, quint32(count / size), definition.name);
    ShowItem(*item);
}

void CItemAddPage::DefineSingles(const Definition& definition, int first, int count, int size)
{
    // Places advance by the item size but the numbers for the names by one: 6 rows from row 4 with
    // two-byte items give places 4, 6 and 8 and numbers 4, 5 and 6. Rows left over at the end get
    // no item.
    for (int offset = 0; offset + size <= count; offset += size) {
        QString name = definition.name;
        ReplaceNameStar(name, first + offset / size);
        const st_tag* item = NewRecord(definition.dataType, kItemKindSingle, first + offset, 1, name);
        ShowItem(*item);
    }
}

void CItemAddPage::OnDefine()
{
    const QList<int> rows = SelectedRows();
    if (rows.isEmpty() || !m_pModule)
        return;
    // From here on the first row and the count stand for the whole selection, which holds only for
    // an unbroken run such as CutSelection leaves.
    const int first = rows.front();
    const int count = int(rows.size());
    // The name dialog is given the module and not this field, so an edited root has to be stored
    // before it opens.
    StoreRoot();
    Definition definition;
    if (!AskNames(first, count, definition)) {
        m_pList->setFocus();
        return;
    }
    const int size = m_bBits ? 1 : int(DataTypeBits(definition.dataType) / 8);
    if (definition.array)
        DefineArray(definition, first, count, size);
    else
        DefineSingles(definition, first, count, size);
    FitNameColumn();
    UpdateButtons();
    m_pList->setFocus();
}

bool CItemAddPage::DeleteRowItem(int row, int& nextRow, bool& refused)
{
    st_tag* item = ItemOfRow(row);
    if (!item)
        return false;
    // A stored read-only item is kept, and the caller reports it once after its loop.
    if (item->dwEditState == kItemNormal && item->byReadOnly) {
        refused = true;
        return false;
    }
    // The whole item is cleared, even when just its first row was selected.
    const int rows = RowsOf(*item);
    const int first = int(item->desc.dwPlace);
    for (int cleared = first; cleared < first + rows && cleared < m_nRows; ++cleared)
        SetRow(cleared, m_bBits ? kFreeBitImage : kFreeByteImage, QString());
    nextRow = first + rows;
    // The name belongs to the record, so the map entry has to go while the record still exists.
    if (m_pNames)
        m_pNames->remove(item->strName);
    // An item that was there before stays in the module, marked as deleted; one added on this
    // sheet is erased outright, after which the item pointer must not be used.
    if (item->dwEditState == kItemNormal) {
        item->dwEditState = kItemDeleted;
        return true;
    }
    auto& items = m_pModule->items;
    items.erase(
        std::find_if(items.begin(), items.end(), [item](const auto& held) { return held.get() == item; }));
    return true;
}

void CItemAddPage::OnDelete()
{
    if (!m_pModule)
        return;
    StoreRoot();
    if (m_ui.Show(ConsoleString(kDeleteAskText), mb::kYesNo | mb::kIconQuestion) != mb::kIdYes)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    bool refused = false;
    int nextRow = 0;
    // Works on a copy of the selection, in ascending order. With an item on rows 4 to 7 and rows 4
    // to 9 selected, row 4 deletes it and sets nextRow to 8, so 5 to 7 are skipped. An item whose
    // first row is not selected stays.
    for (int row : SelectedRows()) {
        if (row < nextRow)
            continue;
        DeleteRowItem(row, nextRow, refused);
    }
    if (refused)
        m_ui.Show(ConsoleString(kSomeKeptText), mb::kOk | mb::kIconInformation);
    UpdateButtons();
    m_pList->setFocus();
    QApplication::restoreOverrideCursor();
}

// Sets the inputs that both name dialogs share; AskNames calls it before the dialog's own
// OnInitDialog. The result is the dialog passed in.
CItemNameDlg& CItemAddPage::FillNameDialog(CItemNameDlg& dialog, int first, int count) const
{
    dialog.m_strName.clear();
    dialog.m_nCount = count;
    dialog.m_nFirst = first;
    dialog.m_pDevice = m_pDevice;
    dialog.m_pModule = m_pModule;
    dialog.m_nDirection = m_nDirection;
    dialog.m_pItems = m_pItems;
    return dialog;
}

bool CItemBitAddDlg::AskNames(int first, int count, Definition& definition)
{
    CItemBitNameDlg dialog(m_ui, this);
    FillNameDialog(dialog, first, count);
    dialog.OnInitDialog();
    // Without a runner the question counts as cancelled, and the definition is left as it was.
    if (!m_ui.runner || m_ui.runner->Run(dialog) != QDialog::Accepted)
        return false;
    definition.name = dialog.m_strName;
    definition.array = dialog.m_nMode == CItemNameDlg::kArray;
    definition.dataType = kItemBit;
    return true;
}

bool CItemOtherAddDlg::AskNames(int first, int count, Definition& definition)
{
    CItemOtherNameDlg dialog(m_ui, this);
    FillNameDialog(dialog, first, count);
    dialog.OnInitDialog();
    if (!m_ui.runner || m_ui.runner->Run(dialog) != QDialog::Accepted)
        return false;
    // Remembered only after OK, so a cancelled dialog leaves the last type unchanged.
    m_nLastType = dialog.m_nType;
    definition.name = dialog.m_strName;
    definition.array = dialog.m_nMode == CItemNameDlg::kArray;
    // The dialog's type index starts at 0 and the numeric data types at 1, so index 2 becomes data
    // type 3.
    definition.dataType = quint32(dialog.m_nType) + 1;
    return true;
}

// This page and the three below only fix the direction and the help text; AskNames comes from
// their base class.
CInItemBitAddDlg::CInItemBitAddDlg(const ItemUi& ui, QWidget* parent)
    : CItemBitAddDlg(ui, kItemInput, kInputBitHelp, parent)
{
}

COutItemBitAddDlg::COutItemBitAddDlg(const ItemUi& ui, QWidget* parent)
    : CItemBitAddDlg(ui, kItemOutput, kOutputBitHelp, parent)
{
}

CInItemOtherAddDlg::CInItemOtherAddDlg(const ItemUi& ui, QWidget* parent)
    : CItemOtherAddDlg(ui, kItemInput, kInputNumericHelp, parent)
{
}

COutItemOtherAddDlg::COutItemOtherAddDlg(const ItemUi& ui, QWidget* parent)
    : CItemOtherAddDlg(ui, kItemOutput, kOutputNumericHelp, parent)
{
}
