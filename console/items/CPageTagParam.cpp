// The customisation page of one item.

#include "CPageTagParam.h"

#include "CTag.h"
#include "ConsoleStrings.h"
#include "ItemTexts.h"
#include "ItemTypes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

#include <cfloat>

namespace {

// Shows the deadband, format, limits and scaling of one item and reads them back, as floats when
// m_bReal is set and as 32-bit integers otherwise. OnInitDialog fills the fields from the public
// members, so the caller must set those before the page starts. UpdateData checks the fields and
// writes them to the members; a refusal shows its message and returns false. The chosen format
// reaches m_nFormat in OnOK, which therefore has to follow a successful UpdateData.
constexpr double kRealLimit = 3.4028234663852886e38;

QString RealText(double value)
{
    return QString::number(value, 'g', 6);
}

// Limits are kept as raw 32 bits and the format decides how they read: 0xFFFFFFFF shows as -1 in a
// signed format and as 4294967295 in another.
QString IntegerText(quint32 value, int format)
{
    return IsSignedFormat(quint32(format)) ? QString::number(qint32(value)) : QString::number(value);
}

} // namespace

CPageTagParam::CPageTagParam(const ItemUi& ui, QWidget* parent) : CPageTagParamBase(ui, parent)
{
    // activated and clicked are emitted for user actions, not for setCurrentIndex or setChecked,
    // so filling the page does not replace stored limits with the defaults of OnRangeClicked.
    connect(m_pFormatList, &QComboBox::activated, this, &CPageTagParam::OnFormatChanged);
    connect(m_pRange, &QCheckBox::clicked, this, &CPageTagParam::OnRangeClicked);
    connect(m_pLinear, &QCheckBox::clicked, this, &CPageTagParam::OnLinearClicked);
}

void CPageTagParam::OnInitDialog()
{
    for (int format = 0; format < int(kItemFormatCount); ++format)
        if (!m_bReal || format == kFormatDefault || format == kFormatSigned || format == kFormatPercent)
            AddFormat(format);
    // The format is looked up by item data because the shorter list of a real item can make index
    // and format number differ. A format that is not listed gives -1 and leaves nothing selected.
    m_nFormatIndex = m_pFormatList->findData(m_nFormat);
    m_pFormatList->setCurrentIndex(m_nFormatIndex);
    const bool formatted = m_nFormat != kFormatDefault;
    if (!formatted)
        m_bRange = m_bLinear = 0;
    m_pRange->setEnabled(formatted);
    m_pLinear->setEnabled(formatted);
    EnableLimits(m_bRange);
    EnableScaling(m_bLinear);
    ShowValues();
}

void CPageTagParam::ShowValues()
{
    m_pDeadband->setText(RealText(double(m_fDeadband)));
    m_pRange->setChecked(m_bRange);
    m_pLinear->setChecked(m_bLinear);
    if (m_bReal) {
        m_pLower->setText(RealText(double(m_fLower)));
        m_pUpper->setText(RealText(double(m_fUpper)));
        m_pScale->setText(RealText(double(m_fScale)));
        m_pConstant->setText(RealText(double(m_fConstant)));
        return;
    }
    m_pLower->setText(IntegerText(m_lLower, m_nFormat));
    m_pUpper->setText(IntegerText(m_lUpper, m_nFormat));
    m_pScale->setText(QString::number(qint32(m_lScale)));
    m_pConstant->setText(QString::number(qint32(m_lConstant)));
}

void CPageTagParam::OnFormatChanged()
{
    if (m_pFormatList->currentIndex() == 0) {
        ClearValues();
        // Unchecking the boxes in code emits no clicked signal, so the flags have to be reset
        // here.
        m_bRange = m_bLinear = 0;
        return;
    }
    m_pRange->setEnabled(true);
    m_pLinear->setEnabled(true);
}

void CPageTagParam::OnRangeClicked()
{
    m_bRange = m_pRange->isChecked() ? 1 : 0;
    EnableLimits(m_bRange);
    if (!m_bRange)
        return;
    if (m_bReal) {
        // RealText rounds the limit to 3.40282e+38, which lies just inside kRealLimit, so the
        // range check in ReadRealField accepts it.
        m_pLower->setText(RealText(-kRealLimit));
        m_pUpper->setText(RealText(kRealLimit));
        return;
    }
    const ItemIntegerRange range = IntegerRangeOf(quint32(SelectedFormat()), quint32(m_nDataType));
    m_pLower->setText(QString::number(range.lowest));
    m_pUpper->setText(QString::number(range.highest));
}

void CPageTagParam::OnLinearClicked()
{
    m_bLinear = m_pLinear->isChecked() ? 1 : 0;
    EnableScaling(m_bLinear);
    if (!m_bLinear)
        return;
    m_pScale->setText(QStringLiteral("1"));
    m_pConstant->setText(QStringLiteral("0"));
}

bool CPageTagParam::ReadRealField(QLineEdit* field, bool refuseZero, float& value)
{
    double read = 0;
    if (!ParseReal(field->text(), read))
        return Refuse(field, ConsoleString(kParseRealText));
    if (read < -kRealLimit || read > kRealLimit)
        return Refuse(field,
                      ConsoleString(kParseRealRangeText).arg(RealText(-kRealLimit), RealText(kRealLimit)));
    if (refuseZero && read == 0)
        return Refuse(field, ConsoleString(kScaleZeroText));
    value = float(read);
    return true;
}

bool CPageTagParam::ReadRealValues()
{
    if (m_bRange) {
        float lower = 0;
        float upper = 0;
        if (!ReadRealField(m_pLower, false, lower) || !ReadRealField(m_pUpper, false, upper))
            return false;
        if (lower > upper)
            return Refuse(m_pUpper, ConsoleString(kLimitOrderText));
        // Assigned after both fields passed, so a refused limit leaves the old pair in the
        // members.
        m_fLower = lower;
        m_fUpper = upper;
    }
    if (m_bLinear) {
        float scale = 0;
        float constant = 0;
        if (!ReadRealField(m_pScale, true, scale) || !ReadRealField(m_pConstant, false, constant))
            return false;
        m_fScale = scale;
        m_fConstant = constant;
    }
    return true;
}

// Parses the text as signed or unsigned by format, then checks it against the range of format and
// data type. The number comes back twice: for -1, value holds the raw bits 4294967295 while read
// stays -1.
bool CPageTagParam::ReadIntegerLimit(QLineEdit* field, int format, quint32& value, double& read)
{
    const bool signedFormat = IsSignedFormat(quint32(format));
    const ItemIntegerRange range = IntegerRangeOf(quint32(format), quint32(m_nDataType));
    const int result =
        CTagInt::ParseInteger(field->text(), signedFormat ? CTagInt::kSigned : CTagInt::kUnsigned, read);
    // Result 1 gets the message for text that is no integer; another nonzero result shares the
    // range message below.
    if (result == 1)
        return Refuse(field, ConsoleString(signedFormat ? kParseIntText : kParseUintText));
    if (result != 0 || read < double(range.lowest) || read > double(range.highest))
        return Refuse(field, ConsoleString(kParseIntRangeText)
                                 .arg(QString::number(range.lowest), QString::number(range.highest)));
    value = signedFormat ? quint32(qint32(qint64(read))) : quint32(quint64(read));
    return true;
}

bool CPageTagParam::ReadScaleField(QLineEdit* field, bool refuseZero, quint32& value)
{
    double read = 0;
    const int result = CTagInt::ParseInteger(field->text(), CTagInt::kSigned, read);
    if (result == 1)
        return Refuse(field, ConsoleString(kParseIntText));
    if (result != 0 || read < -32768 || read > 32767)
        return Refuse(
            field, ConsoleString(kParseIntRangeText).arg(QStringLiteral("-32768"), QStringLiteral("32767")));
    if (refuseZero && read == 0)
        return Refuse(field, ConsoleString(kScaleZeroText));
    // -2 becomes 4294967294 here; ShowValues casts it back to qint32 and shows -2 again.
    value = quint32(qint32(read));
    return true;
}

bool CPageTagParam::ReadIntegerValues(int format)
{
    if (m_bRange) {
        quint32 lower = 0;
        quint32 upper = 0;
        double lowerRead = 0;
        double upperRead = 0;
        if (!ReadIntegerLimit(m_pLower, format, lower, lowerRead) ||
            !ReadIntegerLimit(m_pUpper, format, upper, upperRead))
            return false;
        // Compared as doubles, because the raw values of -1 and 5 are 4294967295 and 5, and a
        // correct pair would be refused.
        if (lowerRead > upperRead)
            return Refuse(m_pUpper, ConsoleString(kLimitOrderText));
        m_lLower = lower;
        m_lUpper = upper;
    }
    if (m_bLinear) {
        quint32 scale = 0;
        quint32 constant = 0;
        if (!ReadScaleField(m_pScale, true, scale) || !ReadScaleField(m_pConstant, false, constant))
            return false;
        m_lScale = scale;
        m_lConstant = constant;
    }
    return true;
}

bool CPageTagParam::UpdateData()
{
    m_nFormatIndex = m_pFormatList->currentIndex();
    m_bRange = m_pRange->isChecked() ? 1 : 0;
    m_bLinear = m_pLinear->isChecked() ? 1 : 0;
    double deadband = 0;
    if (!ReadDeadband(false, deadband))
        return false;
    m_fDeadband = float(deadband);
    // Integer limits are checked against the format selected now, since m_nFormat keeps the old
    // one until OnOK.
    return m_bReal ? ReadRealValues() : ReadIntegerValues(SelectedFormat());
}

void CPageTagParam::OnOK()
{
    m_nFormat = SelectedFormat();
}
