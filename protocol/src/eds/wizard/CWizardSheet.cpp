#include "CWizardSheet.h"

#include "CIntroPage.h"
#include "CPageCompletion.h"
#include "CPageDirectory.h"
#include "CPageEDSAdded.h"
#include "EdsLibraryHandOver.h"

#include "CUserRuleLoadEds.h"

#include "BaseDllRules.h"
#include "CBaseLnkConfig.h"

#include <QShortcut>

CWizardSheet::CWizardSheet(const QString& caption, QWidget* parent, int startPage, const QPixmap& watermark,
                           const QPixmap& header)
    : QWizard(parent), m_pIntro(new CIntroPage), m_pDirectory(new CPageDirectory),
      m_pAdded(new CPageEDSAdded(m_pDirectory->Batch())), m_pCompletion(new CPageCompletion)
{
    setWindowTitle(caption);
    setWizardStyle(QWizard::ModernStyle);
    setOption(QWizard::HaveHelpButton);
    // The last page offers Back, Next and Finish; Next leads nowhere there.
    setOption(QWizard::HaveNextButtonOnLastPage);
    // The watermark belongs to the two full pages, the header to the others.
    m_pIntro->setPixmap(QWizard::WatermarkPixmap, watermark);
    m_pCompletion->setPixmap(QWizard::WatermarkPixmap, watermark);
    setPixmap(QWizard::LogoPixmap, header);
    setPage(PAGE_INTRO, m_pIntro);
    setPage(PAGE_DIRECTORY, m_pDirectory);
    setPage(PAGE_ADDED, m_pAdded);
    setPage(PAGE_COMPLETION, m_pCompletion);
    setStartId(startPage);
    connect(this, &QWizard::currentIdChanged, this, &CWizardSheet::OnPageChanged);
    connect(this, &QWizard::helpRequested, this, &CWizardSheet::OnHelp);
    auto* help = new QShortcut(QKeySequence::HelpContents, this);
    connect(help, &QShortcut::activated, this, &CWizardSheet::OnHelp);
}

void CWizardSheet::OnPageChanged(int id)
{
    if (m_nCurrent == PAGE_DIRECTORY && id != PAGE_DIRECTORY)
        m_pDirectory->KeepLocation();
    if (id == PAGE_DIRECTORY)
        m_pDirectory->OnEnter();
    m_nCurrent = id;
}

void CWizardSheet::OnHelp()
{
    if (CBaseLnkConfig* library = GetEquipListLink())
        library->OnClickHelp();
}

void CWizardSheet::accept()
{
    HandOverBatch();
    QWizard::accept();
}

void CWizardSheet::reject()
{
    if (currentId() == PAGE_DIRECTORY)
        m_pDirectory->KeepLocation();
    m_pDirectory->Batch().Clear();
    QWizard::reject();
}

void CWizardSheet::HandOverBatch()
{
    CEdsWizardBatch& batch = m_pDirectory->Batch();
    QList<bool> kept;
    for (qsizetype index = 0; index < batch.Size(); ++index)
        kept.append(m_pAdded->IsKept(index));
    HandOverToLibrary(batch, kept);
    // The files are in the library folder already: the list names them now,
    // not only when the library is saved with the configuration or closed.
    if (g_pLoadEdsRule)
        g_pLoadEdsRule->Save();
    if (CBaseLnkConfig* library = GetEquipListLink()) {
        if (library->GetTreeViewNode().GetTreeCtrl())
            library->OnUserActive();
    }
}
