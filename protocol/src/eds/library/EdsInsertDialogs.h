#pragma once
// The two questions of an EDS insertion: whether a file already in the
// library in another file revision is added (CDlgAddReplace), and the
// notice that a duplicate is not inserted (CDlgFileNotInserted), each with
// its "do not ask again" box. The inserter asks through CEdsInsertQuestions,
// which shows the dialogs; tests install a scripted one.

#include <QDialog>
#include <QString>

class QCheckBox;
class QLabel;

// Dialog 11216: text 11220, box 11219, buttons 6 "Yes" and 7 "No".
class CDlgAddReplace : public QDialog
{
public:
    explicit CDlgAddReplace(QWidget* parent = nullptr);
    // Puts the members into the controls; call before showing.
    void UpdateControls();

    QString m_strText;
    int m_bDontAsk = 0;

private:
    QLabel* m_pText;
    QCheckBox* m_pDontAsk;
};

// Dialog 20148: text 11143, box 11219, button 1 "Close".
class CDlgFileNotInserted : public QDialog
{
public:
    explicit CDlgFileNotInserted(QWidget* parent = nullptr);
    void UpdateControls();

    QString m_strText;
    int m_bDontShow = 0;

private:
    QLabel* m_pText;
    QCheckBox* m_pDontShow;
};

class CEdsInsertQuestions
{
public:
    virtual ~CEdsInsertQuestions() = default;
    // True for "Yes"; dontAsk comes in preset and holds the box afterwards
    // (unchanged by "No").
    virtual bool AskAddReplace(const QString& text, int& dontAsk);
    // dontShow comes in preset and holds the box afterwards.
    virtual void ShowNotInserted(const QString& text, int& dontShow);
};
// The questions in use (the dialogs unless a test installed others).
CEdsInsertQuestions& GetEdsInsertQuestions();
void SetEdsInsertQuestions(CEdsInsertQuestions* questions);
