#pragma once
// The EDS installation wizard: four pages (introduction, files, report,
// completion) in the wizard style. "Finish" hands the kept profiles of the
// batch to the device library; "Cancel" deletes them. Help is the library
// link's.

#include <QWizard>

class CIntroPage;
class CPageCompletion;
class CPageDirectory;
class CPageEDSAdded;

class CWizardSheet : public QWizard
{
public:
    enum { PAGE_INTRO = 0, PAGE_DIRECTORY, PAGE_ADDED, PAGE_COMPLETION };

    CWizardSheet(const QString& caption, QWidget* parent, int startPage, const QPixmap& watermark,
                 const QPixmap& header);

    // "Finish".
    void accept() override;
    // "Cancel", or the window closed.
    void reject() override;
    void OnHelp();

    CPageDirectory& Directory() const { return *m_pDirectory; }
    CPageEDSAdded& Added() const { return *m_pAdded; }

private:
    void OnPageChanged(int id);
    void HandOverBatch();

    CIntroPage* m_pIntro;
    CPageDirectory* m_pDirectory;
    CPageEDSAdded* m_pAdded;
    CPageCompletion* m_pCompletion;
    int m_nCurrent = -1;
};
