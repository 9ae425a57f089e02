/*
 * Asks the user what to do about a file that already exists. AskFileExists is the way in: an
 * installed question object answers alone, and otherwise a modal dialog is run. Both dialog
 * buttons end in Answer, which stores the choice and the box's state for AskFileExists to read
 * after the dialog closes.
 */
#include "CFileExistDlg.h"

#include "BaseHostMessages.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr unsigned kDialogId = 11216;
constexpr unsigned kDontAskId = 11219;
constexpr unsigned kFileNameId = 11220;
constexpr unsigned kDontAskText = 11219;
constexpr int kYesId = 6;
constexpr int kNoId = 7;

QPushButton* makeButton(const QString& text, int id, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::number(id));
    return button;
}

// Returns a reference so that one function serves both setting and reading. The object is borrowed
// and must outlive its installation; null brings the dialog back.
CFileExistQuestion*& installedQuestion()
{
    static CFileExistQuestion* question = nullptr;
    return question;
}

} // namespace

CFileExistDlg::CFileExistDlg(QWidget* parent)
    : QDialog(parent), m_pText(new QLabel(QStringLiteral("XXX.EDS"), this)),
      m_pDontAsk(new QCheckBox(ProtocolString(kDontAskText), this))
{
    setObjectName(QString::number(kDialogId));
    setWindowTitle(QStringLiteral("File Already Exist"));
    m_pText->setObjectName(QString::number(kFileNameId));
    m_pText->setWordWrap(true);
    m_pDontAsk->setObjectName(QString::number(kDontAskId));
    QPushButton* yes = makeButton(QStringLiteral("Yes"), kYesId, this);
    QPushButton* no = makeButton(QStringLiteral("No"), kNoId, this);
    yes->setDefault(true);
    connect(yes, &QPushButton::clicked, this, [this] { Answer(0); });
    connect(no, &QPushButton::clicked, this, [this] { Answer(1); });
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(yes);
    buttons->addWidget(no);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pText);
    layout->addWidget(m_pDontAsk);
    layout->addLayout(buttons);
}

void CFileExistDlg::SetFileName(const QString& name)
{
    m_strFileName = name;
    m_pText->setText(name);
}

void CFileExistDlg::Answer(int choice)
{
    m_nChoice = choice;
    m_bDontAskAgain = m_pDontAsk->isChecked() ? 1 : 0;
    // Yes and No both accept, so the dialog result only separates an answer from a cancel, and
    // m_nChoice tells the two answers apart.
    accept();
}

void SetFileExistQuestion(CFileExistQuestion* question)
{
    installedQuestion() = question;
}

int AskFileExists(const QString& fileName, int& dontAsk)
{
    if (CFileExistQuestion* question = installedQuestion())
        return question->Ask(fileName, dontAsk);
    CFileExistDlg dialog;
    dialog.SetFileName(fileName);
    if (dialog.exec() != QDialog::Accepted)
        return -1;
    dontAsk = dialog.m_bDontAskAgain;
    return dialog.m_nChoice;
}
