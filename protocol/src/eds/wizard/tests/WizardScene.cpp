/*
 * Drives the installation wizard's sheet the way a user would and then reads back what it did to
 * the library. The scene opens a library and clears the wizard's remembered folders, openSheet
 * builds and shows a sheet, and the page helpers look up controls by their number strings to
 * click, fill or read them. Those helpers use the current sheet unchecked, so openSheet must come
 * first. listedCount and profileCount look at the library itself, not at the sheet. ViewerScript
 * stands apart: it puts a recording script behind an environment variable for as long as it lives.
 */
#include "WizardScene.h"

#include "CPageDirectory.h"
#include "EdsWizardResources.h"
#include "EdsWizardState.h"

#include "CEdsFileName.h"
#include "EdsListXml.h"

#include "BaseGlobalEntry.h"
#include "CBaseLnkConfig.h"

#include "CAppParamGroup.h"

#include "QtTestSupport.h"
#include "TestSupport.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QThread>

namespace korvo::test {

ViewerScript::ViewerScript(const QString& folder)
    : m_record(folder + QStringLiteral("/viewed.txt")), m_script(folder + QStringLiteral("/view.sh"))
{
    // Called with the one argument /a/b.txt, the script leaves "1|/a/b.txt" in the record. The
    // quotes keep a folder with spaces in one piece.
    writeFileText(m_script.toStdString(), "#!/bin/sh\necho \"$#|$1\" > '" + m_record.toStdString() + "'\n");
    QFile::setPermissions(m_script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("KORVO_OPEN_PROGRAM", m_script.toUtf8());
}

ViewerScript::~ViewerScript()
{
    qunsetenv("KORVO_OPEN_PROGRAM");
}

QString ViewerScript::Seen() const
{
    QElapsedTimer waited;
    waited.start();
    // Polls every 20 ms and gives up after 5 s; the shell creates the record before echo fills it,
    // so its existence alone does not mean that the text is there.
    while (!QFile::exists(m_record) && waited.elapsed() < 5000)
        QThread::msleep(20);
    // The script may still be writing.
    QThread::msleep(50);
    return QString::fromStdString(readFileText(m_record.toStdString())).trimmed();
}

WizardScene::WizardScene(const QString& storedData) : library(storedData)
{
    m_ready = library.openLibrary();
    // Options that are already loaded are kept; the scene is ready only with both an open library
    // and display options.
    if (m_ready && !GetDisplayOption())
        library.link.library()->LoadDisplayOption();
    m_ready = m_ready && GetDisplayOption();
    // These folders outlive a scene, so a path left by an earlier one would otherwise show up on
    // the new sheet.
    EdsWizardLastPath().clear();
    EdsWizardLastBrowseFolder().clear();
    m_sourceFolder = QDir::cleanPath(library.libraryFolder() + QStringLiteral("../sources"));
    QDir().mkpath(m_sourceFolder);
}

WizardScene::~WizardScene()
{
    // The sheet goes first, so that nothing it does while closing can refill the folders cleared
    // below.
    m_sheet.reset();
    EdsWizardLastPath().clear();
    EdsWizardLastBrowseFolder().clear();
}

CWizardSheet& WizardScene::openSheet(bool toFilePage)
{
    // The old sheet is destroyed before the new one is built; the assignment alone would have both
    // alive for a moment.
    m_sheet.reset();
    m_sheet = std::make_unique<CWizardSheet>(QStringLiteral(" "), nullptr, CWizardSheet::PAGE_INTRO,
                                             EdsWizardBitmap(106), EdsWizardBitmap(103));
    m_sheet->show();
    processEvents();
    if (toFilePage)
        next();
    return *m_sheet;
}

void WizardScene::chooseFolderKind(bool subfolders)
{
    findControl<QRadioButton>(m_sheet.get(), QStringLiteral("11118"))->click();
    QCheckBox* box = findControl<QCheckBox>(m_sheet.get(), QStringLiteral("11119"));
    // A click toggles the box, so it is clicked only when its state differs from the one wanted.
    if (box->isChecked() != subfolders)
        box->click();
}

void WizardScene::typeLocation(const QString& text)
{
    findControl<QLineEdit>(m_sheet.get(), QStringLiteral("11115"))->setText(text);
}

QString WizardScene::location()
{
    return findControl<QLineEdit>(m_sheet.get(), QStringLiteral("11115"))->text();
}

void WizardScene::clickBrowse()
{
    findControl<QPushButton>(m_sheet.get(), QStringLiteral("11116"))->click();
}

int WizardScene::next()
{
    m_sheet->next();
    processEvents();
    return m_sheet->currentId();
}

int WizardScene::back()
{
    m_sheet->back();
    processEvents();
    return m_sheet->currentId();
}

QTableWidget* WizardScene::report()
{
    return findControl<QTableWidget>(m_sheet.get(), QStringLiteral("11124"));
}

QStringList WizardScene::column(int column)
{
    QStringList texts;
    QTableWidget* list = report();
    // Each cell of the column needs an item, as QTableWidget gives null for a cell never set.
    for (int row = 0; row < list->rowCount(); ++row)
        texts.append(list->item(row, column)->text());
    return texts;
}

QString WizardScene::writeEds(const QString& name, unsigned code, const std::string& revision,
                              const std::string& product)
{
    const QString path = m_sourceFolder + u'/' + name;
    writeFileText(path.toStdString(), EdsText(1, 12, code, 3, 1, revision, product));
    return path;
}

int WizardScene::listedCount(const QString& name) const
{
    int count = 0;
    // Both groups are counted together and without regard to case, so a file listed twice gives 2.
    for (const char* group : {"List_EDS\\Module", "List_EDS\\Chassis"}) {
        for (QRNXML_ELEMENT* entry = QRNXML_GetFirstChild(g_pEdsList, group); entry; entry = entry->next) {
            const auto listed = EdsAttribute(entry, "FileName", 49);
            count += listed && FromAnsi(*listed).compare(name, Qt::CaseInsensitive) == 0 ? 1 : 0;
        }
    }
    return count;
}

int WizardScene::profileCount(const QString& name) const
{
    int count = 0;
    for (CAppParamGroup* profile : library.profiles()) {
        // Declared inside the loop, so a profile without a file name cannot be counted under the
        // name of the one before it.
        QString listed;
        profile->GetValue<QString>(QStringLiteral("INF_FILE_NAME"), listed);
        count += listed.compare(name, Qt::CaseInsensitive) == 0 ? 1 : 0;
    }
    return count;
}

} // namespace korvo::test
