// The About box.

#include "CDlgAbout.h"

#include "CAppInfo.h"
#include "CAppStatic.h"
#include "ConsoleStrings.h"
#include "DialogControls.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Builds the whole About box in the constructor from the application description and the version
// text it is given; nothing is read back afterwards. The labels, lines and buttons are children of
// the dialog and are destroyed with it. OK and Cancel both just close the box and differ only in
// the dialog's result.
constexpr unsigned kWarningText = 320;
constexpr unsigned kAboutText = 183;
constexpr int kTitlePoints = 14;

// The object name is the control number in decimal, by which a child can be found; 0 marks a plain
// caption that stays unnamed.
QLabel* MakeLabel(QWidget* parent, unsigned id, const QString& text)
{
    auto* label = new QLabel(text, parent);
    if (id != 0)
        label->setObjectName(QString::number(id));
    return label;
}

QFrame* MakeSeparator(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

} // namespace

CDlgAbout::CDlgAbout(const CAppInfo& info, const QString& version, QWidget* parent) : QDialog(parent)
{
    setObjectName(QString::number(kTemplateId));
    // The fallback serves the large heading only. With an empty title the heading reads KORVO,
    // while the window caption is text 183 with nothing after it.
    const QString title = info.m_strTitle.isEmpty() ? QStringLiteral("KORVO") : info.m_strTitle;
    setWindowTitle(ConsoleString(kAboutText) + info.m_strTitle);

    m_pTitle = new CAppStatic(this);
    m_pTitle->setObjectName(QString::number(kTitleId));
    m_pTitle->setText(title);
    m_pTitle->SetFontSize(kTitlePoints);
    m_pTitle->SetBold(true);
    m_pTitle->SetTextColor(QColor(0, 0, 255));

    QLabel* warning = MakeLabel(this, kWarningId, ConsoleString(kWarningText));
    warning->setAlignment(Qt::AlignCenter);
    warning->setWordWrap(true);

    auto* details = new QGridLayout;
    // The manufacturer spans both grid columns; the version's caption and value share the row
    // below.
    details->addWidget(MakeLabel(this, kManufacturerId, info.m_strManufacturer), 0, 0, 1, 2);
    details->addWidget(MakeLabel(this, 0, QStringLiteral("KORVO Version:")), 1, 0);
    details->addWidget(MakeLabel(this, kVersionId, version), 1, 1);

    // Created with the dialog as parent, this becomes its main layout; the order of the calls
    // below is the order on screen from top to bottom.
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pTitle);
    layout->addLayout(details);
    layout->addWidget(MakeSeparator(this));
    layout->addWidget(warning);
    layout->addWidget(MakeSeparator(this));
    layout->addWidget(MakeLabel(this, 0,
                                QStringLiteral("KORVO configures the EtherNet/IP network of the TZ46KMD27 "
                                               "scanner module.")));
    QPushButton* ok = MakeButton(this, kIdOk, QStringLiteral("OK"));
    QPushButton* cancel = MakeButton(this, kIdCancel, QStringLiteral("Cancel"));
    AddButtonRow(layout, {ok, cancel});
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}
