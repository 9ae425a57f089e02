// The customisation page's controls.

#include "CPageTagParamBase.h"

#include "CTag.h"
#include "ConsoleStrings.h"
#include "ItemTexts.h"
#include "ItemTypes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QVBoxLayout>

// Builds the controls that the one-item and several-item pages share, with helpers to fill, enable
// and read them. Control ids serve as object names, and EditOfId turns the ids of the four value
// fields back into the fields. The format list starts empty; a derived page fills it through
// AddFormat in its OnInitDialog. Signals are left to the derived pages, which connect them in
// their constructors, once the controls exist.
CPageTagParamBase::CPageTagParamBase(const ItemUi& ui, QWidget* parent) : CTagPage(kTemplateId, ui, parent)
{
    m_pDeadband = MakeEdit("1143", QStringLiteral("Deadband"));
    m_pFormatList = new QComboBox(this);
    m_pFormatList->setObjectName(QStringLiteral("1009"));
    m_pRange = new QCheckBox(QStringLiteral("Using Following Item &Range Values"), this);
    m_pRange->setObjectName(QStringLiteral("5267"));
    m_pLinear = new QCheckBox(QStringLiteral("&Applying Linear Processing (ax+b)"), this);
    m_pLinear->setObjectName(QStringLiteral("5268"));
    m_pLower = MakeEdit("1155", QStringLiteral("Min"));
    m_pUpper = MakeEdit("1087", QStringLiteral("Max"));
    m_pScale = MakeEdit("1088", QStringLiteral("a"));
    m_pConstant = MakeEdit("1089", QStringLiteral("b"));
    auto* top = new QFormLayout;
    top->addRow(QStringLiteral("Deadband (in % of (max - min)) :"), m_pDeadband);
    top->addRow(QStringLiteral("Format :"), m_pFormatList);
    // The fields were made as children of the page; adding them to the box's layout moves them
    // under the box, where a recursive findChild still reaches them.
    auto* range = new QGroupBox(this);
    auto* rangeLayout = new QFormLayout(range);
    rangeLayout->addRow(m_pRange);
    rangeLayout->addRow(QStringLiteral("Min :"), m_pLower);
    rangeLayout->addRow(QStringLiteral("Max :"), m_pUpper);
    auto* linear = new QGroupBox(this);
    auto* linearLayout = new QFormLayout(linear);
    linearLayout->addRow(m_pLinear);
    linearLayout->addRow(QStringLiteral("a :"), m_pScale);
    linearLayout->addRow(QStringLiteral("b :"), m_pConstant);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(range);
    layout->addWidget(linear);
    layout->addStretch();
}

void CPageTagParamBase::AddFormat(int format)
{
    m_pFormatList->addItem(FormatName(quint32(format)), format);
}

int CPageTagParamBase::SelectedFormat() const
{
    // -1 has two sources: no selection, or an entry whose item data is -1, like the blank one of
    // the several-item page.
    const int index = m_pFormatList->currentIndex();
    return index < 0 ? -1 : m_pFormatList->itemData(index).toInt();
}

void CPageTagParamBase::EnableLimits(bool on)
{
    m_pLower->setEnabled(on);
    m_pUpper->setEnabled(on);
}

void CPageTagParamBase::EnableScaling(bool on)
{
    m_pScale->setEnabled(on);
    m_pConstant->setEnabled(on);
}

void CPageTagParamBase::ClearValues()
{
    for (QCheckBox* box : {m_pRange, m_pLinear}) {
        // setCheckState emits no clicked signal, so the click handlers do not run and a page with
        // its own flags must reset them itself.
        box->setCheckState(Qt::Unchecked);
        box->setEnabled(false);
    }
    for (QLineEdit* edit : {m_pLower, m_pUpper, m_pScale, m_pConstant}) {
        edit->clear();
        edit->setEnabled(false);
    }
}

bool CPageTagParamBase::ReadDeadband(bool emptyAllowed, double& value)
{
    const QString text = m_pDeadband->text();
    // value is left untouched here, so a caller must look at the text to tell an empty field from
    // an entered 0.
    if (text.isEmpty() && emptyAllowed)
        return true;
    if (!ParseReal(text, value))
        return Refuse(m_pDeadband, ConsoleString(kParseRealText));
    // Both bounds are accepted: 0 and 100 pass, 100.5 is refused.
    if (value < 0 || value > 100)
        return Refuse(m_pDeadband,
                      ConsoleString(kParseRealRangeText).arg(QStringLiteral("0"), QStringLiteral("100")));
    return true;
}

QLineEdit* CPageTagParamBase::EditOfId(int id) const
{
    switch (id) {
    case kLowerId:
        return m_pLower;
    case kUpperId:
        return m_pUpper;
    case kScaleId:
        return m_pScale;
    case kConstantId:
        return m_pConstant;
    default:
        // A null result is fine for Refuse, which then shows the message without moving the focus.
        return nullptr;
    }
}
