/*
 * Takes a location from the user, turns it into a series of EDS files and puts each through the
 * inserter. The Browse handlers fill the location and the list of chosen files; validatePage then
 * reads the controls, and InsertLocation picks between one file, the picked files and a folder
 * scan. These paths meet in InsertFile, which uses the page's one analyser and appends the outcome
 * to the batch. The last path and last browse folder live outside the page, so they carry over to
 * the next page built.
 */
#include "CPageDirectory.h"

#include "EdsWizardPickers.h"
#include "EdsWizardState.h"

#include "CDlgWaitEds.h"
#include "CEdsInserter.h"
#include "EdsInsertOptions.h"

#include "BaseHostMessages.h"

#include "CAppFormat.h"
#include "CAppParamGroup.h"
#include "CAppTools.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// The dialog and control numbers become object names of the widgets; the constants ending in Text
// are numbers of strings fetched through ProtocolString.
constexpr unsigned kDialogId = 20137;
constexpr unsigned kFilesId = 11117;
constexpr unsigned kFolderId = 11118;
constexpr unsigned kSubfoldersId = 11119;
constexpr unsigned kLocationId = 11115;
constexpr unsigned kBrowseId = 11116;
constexpr unsigned kHeaderText = 11089;
constexpr unsigned kInitFirstText = 11077;
constexpr unsigned kMultipleText = 11091;
constexpr unsigned kChooseFolderText = 11092;
constexpr unsigned kFolderMissingText = 11107;
constexpr unsigned kAnalyzingText = 11304;
constexpr unsigned kWaitTitleText = 11305;
constexpr qint64 kStatusIntervalMs = 40;

// Returns the control it was given, so that a control can be created and named within the
// constructor's initialiser list.
template <typename Control> Control* Named(Control* control, unsigned id)
{
    control->setObjectName(QString::number(id));
    return control;
}

// A picked path in which ":\\" follows the drive letter loses the doubled
// backslash.
QString WithoutDoubledBackslash(const QString& path)
{
    // For example C:\\a.eds, with two backslashes, has the match at index 1: the first three
    // characters are kept, the fourth is skipped, and C:\a.eds results. A bare drive with two
    // backslashes is four characters long and stays as it is.
    if (path.indexOf(QStringLiteral(":\\\\")) == 1 && path.size() > 4)
        return path.left(3) + path.mid(4);
    return path;
}

void ShowBox(const QString& text)
{
    CAppTools::MessageBoxW(text, kBoxOk);
}

// The wait window of one series of insertions, open while it lives. The
// status line is drawn at most every 40 ms: a faster one is not read, and
// drawing each of a thousand files costs more than their analysis.
class WaitWindow
{
public:
    explicit WaitWindow(QWidget* owner) : m_dialog(owner)
    {
        m_dialog.Create();
        m_dialog.SetTitle(ProtocolString(kWaitTitleText));
    }
    void Show(int counter, const QString& name)
    {
        // The timer is invalid until the first drawing, so the first name is shown at once. After
        // a drawing at 0 ms, calls at 10 and 39 ms return here and one at 40 ms draws. A skipped
        // name is not drawn later.
        if (m_drawn.isValid() && m_drawn.elapsed() < kStatusIntervalMs)
            return;
        m_dialog.SetStatus(KelFormat(ProtocolString(kAnalyzingText), counter, name));
        m_drawn.start();
    }

private:
    CDlgWaitEds m_dialog;
    QElapsedTimer m_drawn;
};

} // namespace

// Takes the later of the two separators, so mixed paths work: in C:\eds/a.eds they stand at 2 and
// 6, and the text from 7 is a.eds. Without a separator both searches give -1, and the whole text
// is returned.
QString EdsShortName(const QString& path)
{
    return path.mid(qMax(path.lastIndexOf(u'\\'), path.lastIndexOf(u'/')) + 1);
}

// The controls are created without a parent; adding them to the grid makes them children of the
// group box, which the page's layout in turn hands to the page. The initial values are set in
// members first and reach the controls through the closing UpdateData call.
CPageDirectory::CPageDirectory(QWidget* parent)
    : QWizardPage(parent), m_pFiles(Named(new QRadioButton(QStringLiteral("Add File(s)")), kFilesId)),
      m_pFolder(Named(new QRadioButton(QStringLiteral("Add all the EDS from the Directory")), kFolderId)),
      m_pSubfolders(Named(new QCheckBox(QStringLiteral("Look in Subfolders")), kSubfoldersId)),
      m_pLocation(Named(new QLineEdit, kLocationId)),
      m_pBrowse(Named(new QPushButton(QStringLiteral("Browse...")), kBrowseId))
{
    setObjectName(QString::number(kDialogId));
    setWindowTitle(QStringLiteral("EDS Management"));
    setTitle(ProtocolString(kHeaderText));
    setSubTitle(ProtocolString(kHeaderText));
    auto* group = new QGroupBox(QStringLiteral("Select the Location of the EDS File(s) :"));
    auto* grid = new QGridLayout(group);
    grid->addWidget(m_pFiles, 0, 0, 1, 2);
    grid->addWidget(m_pFolder, 1, 0, 1, 2);
    grid->addWidget(m_pSubfolders, 2, 0, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Directory or File Name :")), 3, 0, 1, 2);
    grid->addWidget(m_pLocation, 4, 0);
    grid->addWidget(m_pBrowse, 4, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    auto* note = new QLabel(QStringLiteral("\nThe EDS files usable in KORVO are registered in the EDS base. "
                                           "Select the location of the file(s) and click on Next button to "
                                           "insert the EDS files in the base."));
    note->setWordWrap(true);
    layout->addWidget(note);
    layout->addStretch();
    // The clicked signal comes from the user's click and not from setChecked, so UpdateData can
    // set the buttons without running OnKindChanged.
    connect(m_pFiles, &QRadioButton::clicked, this, &CPageDirectory::OnKindChanged);
    connect(m_pFolder, &QRadioButton::clicked, this, &CPageDirectory::OnKindChanged);
    connect(m_pBrowse, &QPushButton::clicked, this, &CPageDirectory::OnBrowse);

    // The analyser is initialised once here and reused for every file the page inserts. A failure
    // is reported, but the page is still built.
    if (!m_analyzer.Init(CAnalyzeEDS::MODE_FAST))
        ShowBox(ProtocolString(kInitFirstText));
    m_strLocation = EdsWizardLastPath();
    if (m_strLocation.toUpper().contains(QStringLiteral(".EDS")))
        m_chosen = QStringList{m_strLocation};
    // Without a last path there is nothing to start browsing from, so the pickers begin in the
    // user profiles folder.
    if (m_strLocation.isEmpty())
        EdsWizardLastBrowseFolder() = UserProfilesFolder();
    UpdateData(false);
}

void CPageDirectory::UpdateData(bool save)
{
    if (save) {
        m_nLocationKind = m_pFolder->isChecked() ? KIND_FOLDER : KIND_FILES;
        m_bSubfolders = m_pSubfolders->isChecked() ? 1 : 0;
        m_strLocation = m_pLocation->text();
        return;
    }
    m_pFiles->setChecked(m_nLocationKind == KIND_FILES);
    m_pFolder->setChecked(m_nLocationKind == KIND_FOLDER);
    m_pSubfolders->setChecked(m_bSubfolders != 0);
    // The subfolder choice has a meaning for a folder only; its tick is kept while the box is
    // disabled.
    m_pSubfolders->setEnabled(m_nLocationKind == KIND_FOLDER);
    m_pLocation->setText(m_strLocation);
}

void CPageDirectory::OnKindChanged()
{
    // Reads the controls without writing them back, so a location already typed survives the
    // change of kind.
    UpdateData(true);
    m_pSubfolders->setEnabled(m_nLocationKind == KIND_FOLDER);
}

void CPageDirectory::OnBrowse()
{
    // The members must be current before a picker runs: both browse methods end by writing all
    // members to the controls, which would otherwise undo the user's latest choices.
    UpdateData(true);
    if (m_nLocationKind == KIND_FILES)
        BrowseFiles();
    else
        BrowseFolder();
}

void CPageDirectory::BrowseFiles()
{
    const QStringList picked = GetEdsWizardPickers().PickFiles(this, EdsWizardLastBrowseFolder());
    if (picked.isEmpty())
        return;
    // Several files leave their common folder as the next starting point, taken from the first
    // path; a single file leaves its own full path.
    EdsWizardLastBrowseFolder() =
        picked.size() > 1 ? QFileInfo(picked.constFirst()).absolutePath() : picked.constFirst();
    m_strLocation.clear();
    m_chosen.clear();
    for (const QString& path : picked)
        m_chosen.append(WithoutDoubledBackslash(path));
    // A later single pick is one file again, not the former selection.
    m_bMultiple = picked.size() > 1 ? 1 : 0;
    // For several files the field shows a fixed text instead of a path. InsertLocation compares
    // the field with this same text to learn whether the selection still holds.
    m_strLocation = m_bMultiple ? ProtocolString(kMultipleText) : m_chosen.constFirst();
    UpdateData(false);
}

void CPageDirectory::BrowseFolder()
{
    const QString folder = GetEdsWizardPickers().PickFolder(this, EdsWizardLastBrowseFolder(),
                                                            ProtocolString(kChooseFolderText));
    if (folder.isEmpty())
        return;
    m_strLocation = folder;
    EdsWizardLastBrowseFolder() = folder;
    // Drops an earlier file selection, so that its paths and its multiple flag cannot be mistaken
    // for part of the folder choice.
    m_chosen.clear();
    m_bMultiple = 0;
    UpdateData(false);
}

void CPageDirectory::OnEnter()
{
    m_batch.Clear();
}

void CPageDirectory::KeepLocation()
{
    EdsWizardLastPath() = m_pLocation->text();
}

bool CPageDirectory::validatePage()
{
    // InsertLocation works from the members, so the controls are read first. The insert options
    // are saved whatever the outcome, while the location is remembered only after success.
    UpdateData(true);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool inserted = InsertLocation();
    SaveInsertOptions();
    // Override cursors are stacked, so this call must match the one above on success and on
    // failure alike.
    QApplication::restoreOverrideCursor();
    if (inserted)
        KeepLocation();
    return inserted;
}

bool CPageDirectory::InsertLocation()
{
    if (m_nLocationKind == KIND_FOLDER) {
        if (!QFileInfo(m_strLocation).isDir()) {
            ShowBox(KelFormat(ProtocolString(kFolderMissingText), m_strLocation));
            return false;
        }
        // ScanFolder appends to this list and calls itself for subfolders, so the list is emptied
        // here, once, before the outermost call.
        m_chosen.clear();
        return ScanFolder(m_strLocation, m_bSubfolders != 0);
    }
    // The picked files count while the field still says so; a path typed
    // over it is the one file.
    if (m_bMultiple && m_strLocation == ProtocolString(kMultipleText))
        return InsertChosen();
    return InsertFile(m_strLocation);
}

bool CPageDirectory::InsertChosen()
{
    WaitWindow wait(window());
    for (qsizetype i = 0; i < m_chosen.size(); ++i) {
        wait.Show(int(i), EdsShortName(m_chosen.at(i)));
        // The first file that InsertFile refuses ends the series and keeps the user on the page;
        // outcomes appended before it stay in the batch.
        if (!InsertFile(m_chosen.at(i)))
            return false;
    }
    return true;
}

bool CPageDirectory::ScanFolder(const QString& folder, bool subfolders)
{
    // Hidden and system entries are listed too, and names are sorted without regard to case. The
    // system filter can also bring in entries that are not regular files, which the isFile test
    // below drops.
    const QFileInfoList entries = QDir(folder).entryInfoList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    WaitWindow wait(window());
    int counter = 0;
    for (const QFileInfo& entry : entries) {
        // A link to a folder is not followed: it could lead back up the tree.
        if (entry.isDir()) {
            if (subfolders && !entry.isSymLink() && !ScanFolder(entry.absoluteFilePath(), true))
                return false;
            continue;
        }
        if (!entry.isFile() || !entry.fileName().toUpper().endsWith(QStringLiteral(".EDS")))
            continue;
        // The counter starts at 0 in each folder scanned and advances for EDS files only, not for
        // folders or other entries.
        wait.Show(counter++, entry.fileName());
        m_chosen.append(entry.absoluteFilePath());
        if (!InsertFile(entry.absoluteFilePath()))
            return false;
    }
    return true;
}

bool CPageDirectory::InsertFile(const QString& path)
{
    CEdsInserter inserter;
    QString text;
    quint8 status = 0;
    CAppParamGroup* profile = nullptr;
    // False means the series must stop: the profile, which may still be null, is deleted here and
    // nothing is recorded. True only means there is an outcome to record, and its status can still
    // report a failed analysis.
    if (!inserter.InsertEds(&m_batch.Profiles(), path, m_analyzer, text, status, profile)) {
        delete profile;
        return false;
    }
    // From here the profile is reached through the batch, together with the status, text and path
    // that the result page shows.
    m_batch.Append(profile, status, text, path);
    return true;
}
