/*
 * Shows the batch of insertion outcomes as a table and opens a chosen file for reading. Each visit
 * rebuilds the rows from the batch, and each row carries its batch index in the first cell.
 * Sorting may move rows, so a selected row is traced back through that index and never through its
 * position. The file opened is a text copy in the library's temp folder, not the EDS file itself.
 */
#include "CPageEDSAdded.h"

#include "CPageDirectory.h"
#include "CSortClass.h"
#include "EdsWizardBatch.h"
#include "EdsWizardResources.h"

#include "CEdsInserter.h"

#include "BaseFolders.h"
#include "BaseHostMessages.h"

#include "CAppParamGroup.h"
#include "CAppTools.h"

#include "ShellOpen.h"

#include <QBitmap>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

constexpr unsigned kDialogId = 20138;
constexpr unsigned kListId = 11124;
constexpr unsigned kViewId = 11125;
constexpr unsigned kHeaderText = 11089;
constexpr unsigned kCannotCopyText = 11097;
// The column titles have consecutive numbers from here: column 2 takes 11101. A new column needs
// its title at the next number.
constexpr unsigned kFirstColumnText = 11099;
constexpr unsigned kNotAddedText = 11109;
constexpr unsigned kAddedText = 11130;
constexpr unsigned kSelectFileText = 11178;
constexpr unsigned kWarningText = 11395;
constexpr int kStatusBitmap = 266;
constexpr int kImageSize = 16;
constexpr int kMinimumColumnWidth = 10;

// The keys each column shows after the status text (column 1).
const char16_t* const kColumnKeys[CPageEDSAdded::COLUMN_COUNT] = {
    u"DEVICE\\PRODNAME",    nullptr,           u"DEVICE\\MAJREV", u"DEVICE\\MINREV", u"DEVICE\\VENDNAME",
    u"DEVICE\\PRODTYPESTR", u"FILE\\REVISION", u"FILE\\DESCTEXT"};

// The four status images of bitmap 266, white as the mask colour.
std::array<QIcon, 4> StatusImages()
{
    QPixmap strip = EdsWizardBitmap(kStatusBitmap);
    // White pixels become transparent, so the images sit on any row background.
    if (!strip.isNull())
        strip.setMask(strip.createMaskFromColor(Qt::white));
    std::array<QIcon, 4> images;
    // The images lie side by side, 16 pixels wide, so image 2 starts at x = 32. If the bitmap is
    // missing the icons stay empty, but the array keeps its four places and AddRow can still index
    // it.
    for (int i = 0; i < 4 && !strip.isNull(); ++i)
        images[std::size_t(i)] = QIcon(strip.copy(i * kImageSize, 0, kImageSize, kImageSize));
    return images;
}

// A null profile or key gives an empty text, so the cell is simply blank.
QString TextOf(CAppParamGroup* profile, const char16_t* key)
{
    QString text;
    if (profile && key)
        profile->FindFmtValue(QString::fromUtf16(key), text, nullptr);
    return text;
}

// What a row shows for one outcome: the text of column 1, the index into the four status images,
// and whether the file counts as added.
struct RowStatus
{
    QString text;
    int image;
    bool kept;
};

// The inserter's text is taken by value because the failed case strips its line breaks in place,
// to fit one table cell, before adding the fixed ending. Any status not named here shows the
// inserter's text alone and counts as not added.
RowStatus StatusOf(quint8 status, QString inserterText)
{
    switch (status) {
    case CEdsInserter::INSERTED:
        return {ProtocolString(kAddedText), 0, true};
    case CEdsInserter::ANALYSIS_FAILED:
        return {inserterText.remove(u'\n') + ProtocolString(kNotAddedText), 1, false};
    case CEdsInserter::INSERTED_WITH_WARNINGS:
        return {ProtocolString(kWarningText), 2, true};
    default:
        return {inserterText, 3, false};
    }
}

} // namespace

CPageEDSAdded::CPageEDSAdded(CEdsWizardBatch& batch, QWidget* parent)
    : QWizardPage(parent), m_batch(batch), m_pList(new QTableWidget(0, COLUMN_COUNT)),
      m_pView(new QPushButton(QStringLiteral("&View Selected File"))), m_images(StatusImages())
{
    // A click flips the flag before sorting, so the first click on any column sorts with 0 and the
    // second with 1.
    m_sortFlags.fill(1);
    setObjectName(QString::number(kDialogId));
    setWindowTitle(QStringLiteral("EDS Management"));
    setTitle(ProtocolString(kHeaderText));
    setSubTitle(ProtocolString(kHeaderText));
    m_pList->setObjectName(QString::number(kListId));
    m_pView->setObjectName(QString::number(kViewId));
    QStringList titles;
    for (unsigned column = 0; column < COLUMN_COUNT; ++column)
        titles.append(ProtocolString(kFirstColumnText + column));
    m_pList->setHorizontalHeaderLabels(titles);
    m_pList->verticalHeader()->hide();
    m_pList->setShowGrid(true);
    m_pList->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_pList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_pList->setIconSize(QSize(kImageSize, kImageSize));
    m_pList->horizontalHeader()->setSectionsClickable(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("List of the files added in the base. Click on Next to "
                                                "complete the addition.")));
    layout->addWidget(m_pList);
    layout->addWidget(m_pView, 0, Qt::AlignLeft);
    connect(m_pList->horizontalHeader(), &QHeaderView::sectionClicked, this, &CPageEDSAdded::OnColumnClick);
    connect(m_pView, &QPushButton::clicked, this, &CPageEDSAdded::OnViewSelectedFile);
}

void CPageEDSAdded::initializePage()
{
    // The page can be entered more than once with a different batch, so the rows and the kept
    // flags are emptied together and filled again in step.
    m_pList->setRowCount(0);
    m_kept.clear();
    // Rows end at the first entry without a profile, even if the batch holds more.
    for (qsizetype index = 0; index < m_batch.Size() && m_batch.Profile(index); ++index)
        AddRow(index);
    SizeColumns();
}

void CPageEDSAdded::AddRow(qsizetype index)
{
    CAppParamGroup* profile = m_batch.Profile(index);
    const RowStatus status = StatusOf(m_batch.Status(index), m_batch.Text(index));
    // One flag is added per batch entry, in batch order; sorting the table does not reorder them.
    m_kept.append(status.kept);
    const int row = m_pList->rowCount();
    m_pList->insertRow(row);
    for (int column = 0; column < COLUMN_COUNT; ++column) {
        const QString text = column == 1 ? status.text : TextOf(profile, kColumnKeys[column]);
        m_pList->setItem(row, column, new QTableWidgetItem(text));
    }
    QTableWidgetItem* first = m_pList->item(row, 0);
    // The batch index must travel with the row through sorting, as OnViewSelectedFile looks it up
    // in this cell.
    first->setData(Qt::UserRole, QVariant::fromValue(qlonglong(index)));
    first->setIcon(m_images[std::size_t(status.image)]);
}

void CPageEDSAdded::SizeColumns()
{
    QHeaderView* header = m_pList->horizontalHeader();
    for (int column = 0; column < COLUMN_COUNT; ++column) {
        m_pList->resizeColumnToContents(column);
        // The title's width counts as well as the cells': contents of 40 and a title of 70 give
        // 70. The minimum applies last, so 6 becomes 10.
        const int width = qMax(m_pList->columnWidth(column), header->sectionSizeHint(column));
        m_pList->setColumnWidth(column, qMax(kMinimumColumnWidth, width));
    }
}

void CPageEDSAdded::OnColumnClick(int column)
{
    if (column < 0 || column >= COLUMN_COUNT)
        return;
    // Each column keeps its own flag, so sorting by another column in between does not change what
    // the next click here does.
    int& flag = m_sortFlags[std::size_t(column)];
    flag = flag ? 0 : 1;
    CSortClass sorter(m_pList, column, 0);
    sorter.Sort(flag);
}

void CPageEDSAdded::OnViewSelectedFile()
{
    const QList<QTableWidgetItem*> selected = m_pList->selectedItems();
    if (selected.isEmpty()) {
        CAppTools::MessageBoxW(ProtocolString(kSelectFileText), kBoxOk);
        return;
    }
    // Selection is by whole rows, so any selected cell gives the row, but only the cell in column
    // 0 holds the batch index. A missing cell gives -1, which the range test below turns away.
    const QTableWidgetItem* first = m_pList->item(selected.constFirst()->row(), 0);
    const qsizetype index = first ? first->data(Qt::UserRole).toLongLong() : -1;
    if (index < 0 || index >= m_batch.Size())
        return;
    const QString copy = CopyForViewing(m_batch.Path(index));
    if (copy.isEmpty()) {
        CAppTools::MessageBoxW(ProtocolString(kCannotCopyText), kBoxOk);
        return;
    }
    // The viewer gets the copy's path as its one argument.
    (void)korvo::platform::openDocument(copy);
}

// Makes a writable .txt copy of the file in the library's temp folder and returns its path, or an
// empty text if the folder or the copy cannot be made. The name is put in capitals and loses its
// ending: fx.eds becomes FX.txt. Files of the same name from different folders share one copy, the
// latest viewed.
QString CopyForViewing(const QString& path)
{
    const QString folder = JoinFolder(GetEdsLibraryPath(), QStringLiteral("temp"));
    if (!QDir().mkpath(folder))
        return QString();
    QString name = EdsShortName(path).toUpper();
    if (name.endsWith(QStringLiteral(".EDS")))
        name.chop(4);
    const QString copy = JoinFolder(folder, name + QStringLiteral(".txt"));
    // QFile::copy does not overwrite, so an earlier copy has to go first, and it is made writable
    // in case it is read-only. If it cannot be removed, the copy below fails and the caller
    // reports it.
    if (QFileInfo::exists(copy)) {
        QFile::setPermissions(copy, QFile::permissions(copy) | QFileDevice::WriteOwner);
        QFile::remove(copy);
    }
    if (!QFile::copy(path, copy))
        return QString();
    // The copy takes over the source's permissions, so one made from a read-only EDS file would be
    // read-only too; write access is added to let a later viewing replace it.
    QFile::setPermissions(copy, QFile::permissions(copy) | QFileDevice::WriteOwner | QFileDevice::WriteUser);
    return copy;
}
