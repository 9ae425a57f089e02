// The selection dialog: its controls, the list and its fill, the active
// configuration and the ways the dialog ends.

#include "CDlgSelection.h"

#include "DialogParts.h"
#include "NxCLabel.h"

#include "ConfigRoot.h"

#include "ConfigManagerIds.h"
#include "ConfigManagerStrings.h"
#include "DescCnf.h"
#include "DescCnfKeys.h"
#include "NativePath.h"
#include "NxSrcWin.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QSvgRenderer>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <array>
#include <functional>

// Lists the configurations, lets the user pick the active one and stores that choice when the
// dialog ends. FillList reads the parameters and the folders; selecting a row then runs
// OnItemChanged, which updates the buttons and the active name and path fields. StoreActiveConfig
// takes the name from the field, so the field carries the choice from the list to the stored
// parameter. Operations that change the folders can call Refill to read everything again and
// reselect a row.
static void InitConfigManagerResources()
{
    // Q_INIT_RESOURCE must not be used inside a namespace, so this function stands outside the
    // unnamed one below.
    Q_INIT_RESOURCE(configmanager);
}

namespace {

// One width per column, in the order of the headers in OnInitDialog, which indexes this array by
// column; a new header needs a new width.
constexpr int kColumnWidths[] = {140, 70, 70, 110, 70};
const QString kIconPath = QStringLiteral(":/KORVO_ConfigManager/icon/101.svg");

// The list's icon: the drawing rendered at the list's 16 by 16.
QIcon configurationIcon()
{
    QSvgRenderer renderer(kIconPath);
    QPixmap picture(16, 16);
    // A new pixmap's contents are undefined, so it is cleared before the drawing is rendered over
    // it.
    picture.fill(Qt::transparent);
    if (!renderer.isValid())
        return QIcon();
    QPainter painter(&picture);
    renderer.render(&painter);
    return QIcon(picture);
}

// Items sort by name ignoring case, as the list control sorted them.
class ConfigItem final : public QTreeWidgetItem
{
public:
    using QTreeWidgetItem::QTreeWidgetItem;
    bool operator<(const QTreeWidgetItem& other) const override
    {
        // Names equal apart from case are ordered by a case-sensitive comparison, which keeps
        // their order fixed: "Line1" comes before "line1" because 'L' has the lower code.
        const int folded = text(0).compare(other.text(0), Qt::CaseInsensitive);
        return folded != 0 ? folded < 0 : text(0) < other.text(0);
    }
};

// The end of an in-place edit goes to the dialog once the editor is closed;
// the label itself is never changed by the edit.
class LabelEditDelegate final : public QStyledItemDelegate
{
public:
    LabelEditDelegate(QObject* parent, std::function<void(QString, QString)> ended)
        : QStyledItemDelegate(parent), m_ended(std::move(ended))
    {
    }
    // Replaces the base method, which would write the editor's text into the model.
    void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const override
    {
        auto* line = qobject_cast<QLineEdit*>(editor);
        if (!line)
            return;
        QString oldText = index.data().toString();
        QString newText = line->text();
        // The zero timer runs the callback from the event loop, after the view has finished with
        // the editor, so the callback may rebuild the list. The texts are captured by value
        // because the index may no longer be valid by then. The parent is the timer's context: if
        // the dialog is destroyed first, the call is dropped.
        QTimer::singleShot(0, parent(), [ended = m_ended, oldText, newText] { ended(oldText, newText); });
    }

private:
    std::function<void(QString, QString)> m_ended;
};

// Reads one text parameter; ok must not be null. A failed read gives an empty string, so callers
// test ok to tell it from an empty value.
QString readParam(int id, bool* ok)
{
    std::array<char16_t, NxSrcWinValueUnits> value{};
    *ok = NxSrcWin_GetParam(id, value.data(), static_cast<char16_t*>(nullptr)) != 0;
    return *ok ? QString::fromUtf16(value.data()) : QString();
}

} // namespace

// The controls must exist before OnInitDialog, which fills the list and selects the starting row.
CDlgSelection::CDlgSelection(QWidget* parent) : QDialog(parent)
{
    InitConfigManagerResources();
    setObjectName(QStringLiteral("2000"));
    setWindowTitle(QStringLiteral("Configuration Manager"));
    BuildControls();
    OnInitDialog();
}

// Covers a dialog destroyed without passing through done(). The name field is still alive here,
// since child widgets are deleted later, in the QWidget destructor.
CDlgSelection::~CDlgSelection()
{
    StoreActiveConfig();
}

void CDlgSelection::BuildControls()
{
    m_pList = new QTreeWidget(this);
    m_pList->setObjectName(QStringLiteral("2002"));
    m_pList->setRootIsDecorated(false);
    m_pList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_pList->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Clicking a row that is already selected starts the in-place edit of its label.
    m_pList->setEditTriggers(QAbstractItemView::SelectedClicked);
    m_pList->setContextMenuPolicy(Qt::CustomContextMenu);
    // The view does not own its delegate; the dialog does, as its parent.
    m_pList->setItemDelegateForColumn(0,
                                      new LabelEditDelegate(this, [this](QString oldText, QString newText) {
                                          OnEndLabelEdit(oldText, newText);
                                      }));
    // Lets eventFilter see the list's Insert and Delete keys before the list does.
    m_pList->installEventFilter(this);
    m_pActive = MakeEdit(this, QStringLiteral("2009"), -1, true);
    m_pPath = new QPlainTextEdit(this);
    m_pPath->setObjectName(QStringLiteral("2011"));
    m_pPath->setReadOnly(true);
    // Height for three lines of text plus 8 pixels.
    m_pPath->setMaximumHeight(m_pPath->fontMetrics().lineSpacing() * 3 + 8);

    auto* grid = new QGridLayout(this);
    grid->addWidget(m_pList, 0, 0, 1, 2);
    grid->addWidget(BuildButtonColumn(), 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("Active Configuration :"), this), 1, 0);
    grid->addWidget(m_pActive, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Configuration Path :"), this), 2, 0);
    grid->addWidget(m_pPath, 2, 1);
    QPushButton* ok = MakeButton(this, QStringLiteral("1"), QStringLiteral("&OK"));
    ok->setDefault(true);
    QPushButton* close = MakeButton(this, QStringLiteral("2"), QStringLiteral("&Close"));
    QPushButton* help = MakeButton(this, QStringLiteral("9"), QStringLiteral("&Help"));
    auto* column = new QVBoxLayout;
    column->addWidget(ok);
    column->addWidget(close);
    column->addWidget(help);
    grid->addLayout(column, 1, 2, 2, 1);

    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(help, &QPushButton::clicked, this, &CDlgSelection::OnHelp);
    connect(m_pList, &QTreeWidget::itemSelectionChanged, this, &CDlgSelection::OnItemChanged);
    connect(m_pList, &QTreeWidget::itemDoubleClicked, this, [this] { OnProperties(); });
    // The signal gives the position in the viewport's coordinates, while the menu handler gets a
    // global one.
    connect(m_pList, &QTreeWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { OnContextMenu(m_pList->viewport()->mapToGlobal(at)); });
}

QWidget* CDlgSelection::BuildButtonColumn()
{
    auto* column = new QWidget(this);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    m_pNew = MakeButton(column, QStringLiteral("2003"), QStringLiteral("&New"));
    m_pDuplicate = MakeButton(column, QStringLiteral("2004"), QStringLiteral("&Duplicate"));
    m_pRename = MakeButton(column, QStringLiteral("2005"), QStringLiteral("&Rename"));
    m_pDelete = MakeButton(column, QStringLiteral("2006"), QStringLiteral("D&elete"));
    m_pProperties = MakeButton(column, QStringLiteral("2007"), QStringLiteral("Proper&ties"));
    for (QPushButton* button : {m_pNew, m_pDuplicate, m_pRename, m_pDelete, m_pProperties})
        layout->addWidget(button);
    auto* storage = new QGroupBox(QStringLiteral("Storage"), column);
    auto* storageLayout = new QVBoxLayout(storage);
    m_pStorage = new NxCLabel(storage);
    m_pStorage->setObjectName(QStringLiteral("2017"));
    m_pStorage->SetText(QStringLiteral("Storage :"));
    m_pStorage->hide();
    m_pBackup = MakeButton(storage, QStringLiteral("2008"), QStringLiteral("&Backup"));
    m_pRestore = MakeButton(storage, QStringLiteral("2010"), QStringLiteral("Rest&ore"));
    storageLayout->addWidget(m_pStorage);
    storageLayout->addWidget(m_pBackup);
    storageLayout->addWidget(m_pRestore);
    layout->addWidget(storage);
    layout->addStretch();
    // These act on a selected row, so they wait for OnItemChanged to enable them. New and Restore
    // need no selection and stay enabled.
    for (QPushButton* button : {m_pDuplicate, m_pRename, m_pDelete, m_pProperties, m_pBackup})
        button->setEnabled(false);

    connect(m_pNew, &QPushButton::clicked, this, &CDlgSelection::OnNew);
    connect(m_pDuplicate, &QPushButton::clicked, this, &CDlgSelection::OnDuplicate);
    connect(m_pRename, &QPushButton::clicked, this, &CDlgSelection::OnRename);
    connect(m_pDelete, &QPushButton::clicked, this, &CDlgSelection::OnDelete);
    connect(m_pProperties, &QPushButton::clicked, this, &CDlgSelection::OnProperties);
    connect(m_pBackup, &QPushButton::clicked, this, &CDlgSelection::OnBackup);
    connect(m_pRestore, &QPushButton::clicked, this, &CDlgSelection::OnRestore);
    return column;
}

void CDlgSelection::OnInitDialog()
{
    const unsigned headers[] = {cfgmgr::kColumnConfigurations, cfgmgr::kColumnCreated,
                                cfgmgr::kColumnModified, cfgmgr::kColumnDescription, cfgmgr::kColumnBoards};
    QStringList labels;
    for (unsigned id : headers)
        labels.append(ConfigManagerString(id));
    m_pList->setColumnCount(int(labels.size()));
    m_pList->setHeaderLabels(labels);
    for (int column = 0; column < int(labels.size()); ++column)
        m_pList->setColumnWidth(column, kColumnWidths[column]);
    m_pList->setIconSize(QSize(16, 16));
    FillList();
    // The start name is kept in upper case, so only a search ignoring case can find its row.
    SelectName(m_strStartName, Qt::CaseInsensitive);
}

// Reads the parameters and folders afresh, so active name, start name and path go back to the
// stored configuration. It selects no row; callers do that afterwards.
void CDlgSelection::FillList()
{
    NxSrcWin_InitLanguage();
    bool ok = false;
    const QString help = readParam(cfgmgr::kParamHelpPath, &ok);
    if (ok)
        m_strHelpPath = help;
    const QString root = RebuildConfigRoot();
    const QString active = readParam(cfgmgr::kParamConfigPath, &ok);
    if (ok) {
        // For a stored path ending in "Line1" the active name is "Line1" and the start name
        // "LINE1".
        m_strActive = korvo::platform::lastPathComponent(active);
        m_strStartName = m_strActive.toUpper();
        m_strPath = active;
    } else {
        // Without a stored path no configuration is active, and the path field shows the root
        // alone.
        m_strActive.clear();
        m_strStartName.clear();
        m_strPath = root;
    }
    UpdateFields();
    m_pList->clear();
    const QIcon icon = configurationIcon();
    for (const QString& name : ListConfigurations()) {
        auto* item = new ConfigItem(m_pList);
        item->setText(0, name);
        item->setIcon(0, icon);
        item->setFlags(item->flags() | Qt::ItemIsEditable);
        // The name is appended straight to the root, which therefore has to end with a separator.
        const QString file = root + name + u'/' + QString::fromUtf16(DescCnfFileName);
        DescCnf_MakeUnicode(file);
        item->setText(1, DescCnf_DateText(file, QString::fromUtf16(DescCnfKeyCreate)));
        item->setText(2, DescCnf_DateText(file, QString::fromUtf16(DescCnfKeyModif)));
        item->setText(3, DescCnf_Read(file, QString::fromUtf16(DescCnfKeyDescription)));
        item->setText(4, DescCnf_Read(file, QString::fromUtf16(DescCnfKeyBoardNumber)));
    }
    // Sorted once after filling, before callers select a row, because m_nSelected is a row
    // position that sorting would make stale.
    m_pList->sortItems(0, Qt::AscendingOrder);
}

// The name shown here is also what StoreActiveConfig later reads.
void CDlgSelection::UpdateFields()
{
    m_pActive->setText(m_strActive);
    m_pPath->setPlainText(m_strPath);
}

// Selects the first row that matches, in list order; an empty name selects nothing. A changed
// selection also runs OnItemChanged through the list's signal.
bool CDlgSelection::SelectName(const QString& name, Qt::CaseSensitivity sensitivity)
{
    if (name.isEmpty())
        return false;
    for (int i = 0; i < m_pList->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = m_pList->topLevelItem(i);
        if (item->text(0).compare(name, sensitivity) == 0) {
            m_pList->setCurrentItem(item);
            m_pList->scrollToItem(item);
            return true;
        }
    }
    return false;
}

void CDlgSelection::Refill(const QString& selectName)
{
    FillList();
    // The exact spelling goes first because two folders may differ only in case: with "Line1" and
    // "line1" listed, a search for "line1" ignoring case would stop at "Line1".
    if (!SelectName(selectName, Qt::CaseSensitive))
        SelectName(selectName, Qt::CaseInsensitive);
}

QString CDlgSelection::SelectedText() const
{
    // topLevelItem gives null for a position past the end, so a stale index yields an empty text.
    QTreeWidgetItem* item = m_nSelected >= 0 ? m_pList->topLevelItem(m_nSelected) : nullptr;
    return item ? item->text(0) : QString();
}

QStringList CDlgSelection::ListNames() const
{
    QStringList names;
    for (int i = 0; i < m_pList->topLevelItemCount(); ++i)
        names.append(m_pList->topLevelItem(i)->text(0));
    return names;
}

void CDlgSelection::OnItemChanged()
{
    const QList<QTreeWidgetItem*> selected = m_pList->selectedItems();
    m_nSelected = selected.isEmpty() ? -1 : m_pList->indexOfTopLevelItem(selected.first());
    m_pNew->setEnabled(true);
    const bool any = m_nSelected >= 0;
    for (QPushButton* button : {m_pDuplicate, m_pRename, m_pProperties, m_pBackup})
        button->setEnabled(any);
    // The last remaining configuration cannot be deleted from here.
    m_pDelete->setEnabled(any && m_pList->topLevelItemCount() > 1);
    // Losing the selection, as when the list is cleared, leaves the active name and path as they
    // were.
    if (!any)
        return;
    // Selecting a row only changes the members and fields; the parameter is written when the
    // dialog ends.
    m_strActive = SelectedText();
    m_strPath = ConfigRoot() + m_strActive;
    UpdateFields();
}

// Does nothing while the name field or the root is empty. It can run twice, from done() and again
// from the destructor.
void CDlgSelection::StoreActiveConfig()
{
    const QString active = m_pActive->text();
    if (active.isEmpty() || active.toUpper() == m_strStartName || ConfigRoot().isEmpty())
        return;
    // The name is stored as the list spells it: on this file system names
    // that differ in case are different folders.
    const QString folder = ConfigRoot() + active;
    std::array<char16_t, NxSrcWinErrorUnits> error{};
    // The pointer refers to folder's own buffer, so the string has to be a named variable that
    // lives through the call.
    NxSrcWin_SetParam(cfgmgr::kParamConfigPath, reinterpret_cast<const char16_t*>(folder.utf16()),
                      error.data());
    m_nResult = 1;
}

// QDialog's accept() and reject() both end here, so Close and Escape store the active
// configuration just as OK does. Storing comes first, before the base class hides the dialog and
// reports its result.
void CDlgSelection::done(int result)
{
    StoreActiveConfig();
    QDialog::done(result);
}

void CDlgSelection::closeEvent(QCloseEvent* event)
{
    // The title bar's close acts as OK.
    event->accept();
    // The base closeEvent is not called, as it would reject the dialog.
    accept();
}

// Returning true keeps the key from the list, even when the matching button is disabled and
// nothing is done. Other keys and events take their normal way.
bool CDlgSelection::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_pList && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Insert) {
            if (m_pNew->isEnabled())
                OnNew();
            return true;
        }
        if (key == Qt::Key_Delete) {
            if (m_pDelete->isEnabled())
                OnDelete();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
