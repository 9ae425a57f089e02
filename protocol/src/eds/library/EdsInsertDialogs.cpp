/*
 * Builds two modal dialogs in code and puts them behind a replaceable question object. A question
 * copies the text and the caller's preset into the dialog's members, UpdateControls moves them
 * into the widgets, and after exec the member goes back to the caller. The button handlers copy
 * the check box into the member before they accept, so the value outlives the click. A single
 * shared pointer decides whether the built-in dialogs or an installed object answers.
 */
#include "EdsInsertDialogs.h"

#include "BaseHostMessages.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr unsigned kAddReplaceDialogId = 11216;
constexpr unsigned kAddReplaceTextId = 11220;
constexpr unsigned kNotInsertedDialogId = 20148;
constexpr unsigned kNotInsertedTextId = 11143;
constexpr unsigned kBoxId = 11219;
constexpr int kYesId = 6;
constexpr int kNoId = 7;
constexpr int kCloseId = 1;

// The object name is the decimal control id, so the Yes button can be found as a child named 6.
// The parent owns the button.
QPushButton* makeButton(const QString& text, int id, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::number(id));
    return button;
}

QLabel* makeText(unsigned id, QWidget* parent)
{
    auto* text = new QLabel(parent);
    text->setObjectName(QString::number(id));
    text->setWordWrap(true);
    return text;
}

QCheckBox* makeBox(const QString& text, QWidget* parent)
{
    auto* box = new QCheckBox(text, parent);
    box->setObjectName(QString::number(kBoxId));
    return box;
}

// Giving the dialog to the outer layout installs it there; the layouts then make the dialog the
// parent of the widgets and delete nothing themselves.
void layOut(QDialog* dialog, QLabel* text, QCheckBox* box, const QList<QPushButton*>& buttons)
{
    auto* row = new QHBoxLayout;
    for (QPushButton* button : buttons)
        row->addWidget(button);
    auto* layout = new QVBoxLayout(dialog);
    layout->addWidget(text);
    layout->addWidget(box);
    layout->addLayout(row);
}

// Returns a reference to the one static pointer, so the setter and the getter share it. It does
// not own the object.
CEdsInsertQuestions*& installed()
{
    static CEdsInsertQuestions* questions = nullptr;
    return questions;
}

} // namespace

CDlgAddReplace::CDlgAddReplace(QWidget* parent)
    : QDialog(parent), m_pText(makeText(kAddReplaceTextId, this)),
      m_pDontAsk(makeBox(QStringLiteral("Do Not Ask Again"), this))
{
    setObjectName(QString::number(kAddReplaceDialogId));
    setWindowTitle(QStringLiteral("File Already Exist"));
    QPushButton* yes = makeButton(QStringLiteral("Yes"), kYesId, this);
    QPushButton* no = makeButton(QStringLiteral("No"), kNoId, this);
    yes->setDefault(true);
    // Only Yes takes over the box; No goes straight to reject, so a tick made before No is dropped
    // and the preset survives.
    connect(yes, &QPushButton::clicked, this, [this] {
        m_bDontAsk = m_pDontAsk->isChecked() ? 1 : 0;
        accept();
    });
    connect(no, &QPushButton::clicked, this, &QDialog::reject);
    layOut(this, m_pText, m_pDontAsk, {yes, no});
}

void CDlgAddReplace::UpdateControls()
{
    m_pText->setText(m_strText);
    m_pDontAsk->setChecked(m_bDontAsk != 0);
}

CDlgFileNotInserted::CDlgFileNotInserted(QWidget* parent)
    : QDialog(parent), m_pText(makeText(kNotInsertedTextId, this)),
      m_pDontShow(makeBox(QStringLiteral("Do Not Display this Message Again"), this))
{
    setObjectName(QString::number(kNotInsertedDialogId));
    setWindowTitle(QStringLiteral("File Already Exist"));
    QPushButton* close = makeButton(QStringLiteral("Close"), kCloseId, this);
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, [this] {
        m_bDontShow = m_pDontShow->isChecked() ? 1 : 0;
        accept();
    });
    layOut(this, m_pText, m_pDontShow, {close});
}

void CDlgFileNotInserted::UpdateControls()
{
    m_pText->setText(m_strText);
    m_pDontShow->setChecked(m_bDontShow != 0);
}

bool CEdsInsertQuestions::AskAddReplace(const QString& text, int& dontAsk)
{
    CDlgAddReplace dialog;
    dialog.m_strText = text;
    dialog.m_bDontAsk = dontAsk;
    dialog.UpdateControls();
    // Only the Yes handler accepts, so closing the window or pressing Escape counts as No.
    const bool yes = dialog.exec() == QDialog::Accepted;
    dontAsk = dialog.m_bDontAsk;
    return yes;
}

void CEdsInsertQuestions::ShowNotInserted(const QString& text, int& dontShow)
{
    CDlgFileNotInserted dialog;
    dialog.m_strText = text;
    dialog.m_bDontShow = dontShow;
    dialog.UpdateControls();
    dialog.exec();
    dontShow = dialog.m_bDontShow;
}

CEdsInsertQuestions& GetEdsInsertQuestions()
{
    static CEdsInsertQuestions dialogs;
    return installed() ? *installed() : dialogs;
}

// Null brings the built-in dialogs back. The caller keeps ownership, and the object must outlive
// its time as the installed one.
void SetEdsInsertQuestions(CEdsInsertQuestions* questions)
{
    installed() = questions;
}
