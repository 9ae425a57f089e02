#pragma once
// The report page of the installation wizard (dialog 20138): one row per
// file of the batch with its status and identity, the rows sortable by any
// column, and the file of the selected row shown in the text viewer.

#include <QIcon>
#include <QList>
#include <QWizardPage>

#include <array>

class CEdsWizardBatch;
class QPushButton;
class QTableWidget;

class CPageEDSAdded : public QWizardPage
{
public:
    enum { COLUMN_COUNT = 8 };

    CPageEDSAdded(CEdsWizardBatch& batch, QWidget* parent = nullptr);

    // Fills the list from the batch.
    void initializePage() override;
    // Going back keeps nothing of the report: the file page starts again.
    void cleanupPage() override {}

    void OnColumnClick(int column);
    void OnViewSelectedFile();
    // Whether the batch entry goes into the library at "Finish".
    bool IsKept(qsizetype index) const { return index >= 0 && index < m_kept.size() && m_kept.at(index); }
    QTableWidget* List() const { return m_pList; }

private:
    void AddRow(qsizetype index);
    void SizeColumns();

    CEdsWizardBatch& m_batch;
    QTableWidget* m_pList;
    QPushButton* m_pView;
    std::array<QIcon, 4> m_images;
    std::array<int, COLUMN_COUNT> m_sortFlags;
    QList<bool> m_kept;
};

// The copy of the EDS file made for viewing: the library's "temp" folder,
// the name upper-cased with ".txt" in place of ".EDS". Empty when the copy
// failed.
QString CopyForViewing(const QString& path);
