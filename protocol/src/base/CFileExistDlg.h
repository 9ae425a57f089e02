#pragma once
// The question the device library asks when an EDS file being added is
// already in the library folder: replace it (Yes, choice 0) or keep both
// and store the new one under a numbered name (No, choice 1), with a "Do
// Not Ask Again" box; closing the dialog otherwise cancels.

#include <QDialog>
#include <QString>

class QCheckBox;
class QLabel;

class CFileExistDlg : public QDialog
{
public:
    explicit CFileExistDlg(QWidget* parent = nullptr);

    // Shows the name in place of the template's "XXX.EDS".
    void SetFileName(const QString& name);

    int m_bDontAskAgain = 0;
    QString m_strFileName;
    int m_nChoice = 0;

private:
    void Answer(int choice);

    QLabel* m_pText;
    QCheckBox* m_pDontAsk;
};

// How the library asks; tests install a scripted one. The answer is -1 for
// Cancel, else the choice; dontAsk receives the box's state.
class CFileExistQuestion
{
public:
    virtual ~CFileExistQuestion() = default;
    virtual int Ask(const QString& fileName, int& dontAsk) = 0;
};
void SetFileExistQuestion(CFileExistQuestion* question);
int AskFileExists(const QString& fileName, int& dontAsk);
