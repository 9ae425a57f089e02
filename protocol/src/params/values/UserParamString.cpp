/*
 * Loads a text parameter from an EDS entry and fits its default between the entry's minimum and
 * maximum lengths. The CIP fields come first, and a refusal there ends the load before lengths and
 * text are touched. ReadEdsLength and LoadEdsCipFields also serve the byte-array parameter, so a
 * change to them affects both classes.
 */
#include "UserParamString.h"

#include "CAppDynamic.h"
#include "CAppRecord.h"
#include "ParseEdsNumber.h"
#include "UserParamNumericEIP.h"
#include "BaseHostMessages.h"
#include "UserParamProfile.h"

namespace {

constexpr unsigned kCannotConvertText = 11177;

// The entry name of the messages: keyword and number (Param12).
QString EntryName(const QStringList& fields)
{
    return EdsField(fields, 0) + EdsField(fields, 1);
}

} // namespace

KEL_IMPLEMENT_DYNCREATE(CUserParamString, CAppParamValue)
KEL_IMPLEMENT_REGISTER(CUserParamString, u"Param ParamString")

void CUserParamString::_ResourcesInit(CAppResources* resources)
{
    CreateEdsParamProfile(resources, QStringLiteral("CUserParamString"), QStringLiteral("String"),
                          QStringLiteral("Param ParamString"), "SRC\\user\\UserParamString", 38);
}

CUserParamString::CUserParamString() = default;

CUserParamString::CUserParamString(const QString& name) : CAppParamValue(name) {}

CUserParamString::~CUserParamString() = default;

bool ReadEdsLength(const QString& text, quint32& length)
{
    int error = 0;
    // The cast also turns negative numbers away: -1 becomes 4294967295, which is above the limit.
    // On failure the length keeps its old value.
    const auto value = static_cast<quint32>(ParseEdsNumber(text, error, 0));
    if (error || value > CUserParamString::kMaxLength)
        return false;
    length = value;
    return true;
}

int LoadEdsCipFields(CAppParam* param, const QStringList& fields, quint8& pathSize, QString& path,
                     quint16& descriptor, QString& message)
{
    int error = 0;
    const QString sizeText = EdsField(fields, 4).trimmed();
    // A blank size is allowed and leaves pathSize as the caller had it; the descriptor below goes
    // to the parser even when blank.
    if (!sizeText.isEmpty()) {
        const qint32 size = ParseEdsNumber(sizeText, error, 0);
        if (error) {
            message = KelFormat(ProtocolString(kCannotConvertText), EntryName(fields), "Link path size");
            return 0;
        }
        pathSize = static_cast<quint8>(size);
    }
    path = EdsField(fields, 5).trimmed();
    const qint32 word = ParseEdsNumber(EdsField(fields, 6), error, 0);
    if (error) {
        message = KelFormat(ProtocolString(kCannotConvertText), EntryName(fields), "Descriptor");
        return 0;
    }
    descriptor = static_cast<quint16>(word);
    // Flags are only added here, so a clear bit does not take one away. A descriptor of 0x0210
    // holds both bits and makes the parameter read-only and hidden.
    if (descriptor & CUserParamNumericEIP::DESC_READ_ONLY)
        param->ModifyFlags(0, CAppParam::FLAG_READ_ONLY);
    if (descriptor & CUserParamNumericEIP::DESC_NOT_DISPLAYED)
        param->ModifyFlags(0, CAppParam::FLAG_HIDDEN);
    ReportUnsupportedDescriptorBits(descriptor, param);
    return 1;
}

int CUserParamString::LoadFromEds(QStringList& fields, QString& message)
{
    SetName(EdsField(fields, 9));
    SetHelp(EdsField(fields, 11));
    if (!LoadEdsCipFields(this, fields, m_byCIPPathSize, m_strCIPPath, m_wDescriptor, message))
        return 0;
    // The results are ignored on purpose of the defaults: in a new object an unreadable minimum
    // stays 0 and an unreadable maximum stays 0xFFFFFFFF, which cuts nothing.
    ReadEdsLength(EdsField(fields, 12), m_dwMinSizeString);
    ReadEdsLength(EdsField(fields, 13), m_dwMaxSizeString);
    // The list needs 15 elements before index 14 can be referenced below.
    while (fields.size() <= 14)
        fields.append(QString());
    QString& text = fields[14];
    // Padding uses the character 0, not blanks: "AB" with a minimum of 4 becomes "AB00".
    if (text.size() < static_cast<qsizetype>(m_dwMinSizeString))
        text.append(QString(static_cast<qsizetype>(m_dwMinSizeString) - text.size(), u'0'));
    // Cutting comes after padding, so the maximum wins when it is the smaller: with a maximum of 3
    // that text ends as "AB0".
    if (text.size() > static_cast<qint64>(m_dwMaxSizeString))
        text.truncate(static_cast<qsizetype>(m_dwMaxSizeString));
    SetVariant(CAppVariant(text));
    m_strDefaultValue = text;
    return 1;
}

void CUserParamString::Serialize(CAppRecord* record)
{
    CAppParamValue::Serialize(record);
    record->SetName(QStringLiteral("m_strCIPPath"));
    record->_Do(m_strCIPPath);
    record->SetName(QStringLiteral("m_byCIPPathSize"));
    record->_Do(m_byCIPPathSize);
    record->SetName(QStringLiteral("m_dwMinSizeString"));
    record->_Do(m_dwMinSizeString);
    record->SetName(QStringLiteral("m_dwMaxSizeString"));
    record->_Do(m_dwMaxSizeString);
    record->SetName(QStringLiteral("m_wDescriptor"));
    record->_Do(m_wDescriptor);
    record->SetName(QStringLiteral("m_strDefaultValue"));
    record->_Do(m_strDefaultValue);
}
