#pragma once
// The file page of the installation wizard (dialog 20137): the user names
// one or more EDS files, or a folder with or without its subfolders; "Next"
// inserts every file into the device library through the inserter and
// keeps the outcome of each in the batch.

#include "EdsWizardBatch.h"

#include "CAnalyzeEDS.h"

#include <QString>
#include <QStringList>
#include <QWizardPage>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class CDlgWaitEds;

class CPageDirectory : public QWizardPage
{
public:
    enum { KIND_FILES = 0, KIND_FOLDER = 1 };

    explicit CPageDirectory(QWidget* parent = nullptr);

    // "Next": inserts the files named; false keeps the user on the page.
    bool validatePage() override;
    // Entering the page again throws the earlier batch away.
    void OnEnter();
    // The location text becomes the last path text.
    void KeepLocation();
    void OnBrowse();

    CEdsWizardBatch& Batch() { return m_batch; }
    const QStringList& ChosenFiles() const { return m_chosen; }

private:
    // True: controls to members; false: members to controls.
    void UpdateData(bool save);
    void OnKindChanged();
    void BrowseFiles();
    void BrowseFolder();
    bool InsertLocation();
    bool InsertChosen();
    bool ScanFolder(const QString& folder, bool subfolders);
    bool InsertFile(const QString& path);

    QRadioButton* m_pFiles;
    QRadioButton* m_pFolder;
    QCheckBox* m_pSubfolders;
    QLineEdit* m_pLocation;
    QPushButton* m_pBrowse;

    int m_nLocationKind = KIND_FILES;
    int m_bSubfolders = 0;
    QString m_strLocation;
    int m_bMultiple = 0;
    QStringList m_chosen;
    CEdsWizardBatch m_batch;
    CAnalyzeEDS m_analyzer;
};

// The file name that ends a path: the text after the last separator.
QString EdsShortName(const QString& path);
