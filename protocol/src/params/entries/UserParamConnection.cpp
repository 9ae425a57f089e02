/*
 * Holds one connection entry as pairs of text and kind, so numbers and parameter references stay
 * text until something asks for them. The load splits the tokens into those pairs and refuses an
 * entry whose two main words do not parse, unless its key marks a proxy. Later calls parse the
 * words again, look up the parameters the texts name, or turn the entry into a rack module
 * connection. A rack-optimization override, once set, takes precedence over the I/O type in the
 * trigger word. The limit groups found at construction are what the scanner checks compare the
 * words with.
 */
#include "UserParamConnection.h"

#include "CAppDynamic.h"
#include "CAppParamGroup.h"
#include "CAppRecord.h"
#include "CAppResources.h"
#include "ParseEdsNumber.h"
#include "BaseDllRules.h"
#include "BaseHostMessages.h"
#include "CBaseLnkConfig.h"
#include "UserDeviceQueries.h"
#include "UserParamHelpers.h"
#include "UserServices.h"

#include <cfloat>

namespace {

constexpr const char* kSource = "src\\user\\UserParamConnection";
constexpr unsigned kLimitGroupMissingText = 11071;
constexpr unsigned kNotADwordText = 11297;
constexpr unsigned kParamNotFoundText = 11259;
constexpr unsigned kRackIoTypeText = 11352;
constexpr unsigned kTriggerMissingText = 11527;
constexpr unsigned kTriggerNotANumberText = 11528;
constexpr unsigned kParametersMissingText = 11529;
constexpr unsigned kParametersNotANumberText = 11530;
const QString kTriggerLimitsKey = QStringLiteral("CONN_LIMIT\\TRIGGER_AND_TRANSPORT");
const QString kParametersLimitsKey = QStringLiteral("CONN_LIMIT\\CONNECTION_PARAMETERS");

// Returns a group inside the equipment list's own tree, so callers must not delete it. A missing
// list, path or group gives a host message and null, and construction still goes on.
CAppParamGroup* LimitGroup(const QString& path)
{
    CBaseLnkConfig* link = GetEquipListLink();
    CAppParamGroup* root = link ? link->GetRootGroup() : nullptr;
    CAppParam* found = nullptr;
    if (root && root->GetAt(path, found) && found && found->GetGroup())
        return found->GetGroup();
    SendHostMessage(KelFormat(ProtocolString(kLimitGroupMissingText), path), 2);
    return nullptr;
}

// Replaces the two characters after the "2C " found from the index, when
// two follow; the index of the mark, or -1.
qsizetype ReplaceAfterPortMark(QString& path, qsizetype from, const QString& replacement)
{
    const qsizetype mark = path.indexOf(QStringLiteral("2C "), from);
    // Two characters must follow the three of the mark: "2C 01" has size 5 and is changed, "2C 0"
    // has size 4 and is left alone. The index is returned in both cases.
    if (mark >= 0 && mark + 5 <= path.size())
        path.replace(mark + 3, 2, replacement);
    return mark;
}

} // namespace

KEL_IMPLEMENT_DYNCREATE(CUserParamConnection, CAppParam)
KEL_IMPLEMENT_REGISTER(CUserParamConnection, u"Param Connection")

void CUserParamConnection::_ResourcesInit(CAppResources* resources)
{
    if (!resources || !resources->CreateProfile(QStringLiteral("CUserParamConnection")))
        RaiseBadPointer(kSource, __LINE__);
}

CUserParamConnection::CUserParamConnection()
{
    Initialise();
}

CUserParamConnection::CUserParamConnection(const QString& name)
{
    Initialise();
    SetName(name);
}

CUserParamConnection::~CUserParamConnection() = default;

void CUserParamConnection::Initialise()
{
    // Serialize does not carry these two pointers, so each constructor has to look them up. Either
    // may be null, and CheckConnection then refuses the entry.
    m_pTriggerAndTransportLimits = LimitGroup(kTriggerLimitsKey);
    m_pConnectionParametersLimits = LimitGroup(kParametersLimitsKey);
}

bool CUserParamConnection::IsProxyEntry() const
{
    // Upper case makes the match ignore case. Both words are needed because "PROXIED" does not
    // contain "PROXY".
    const QString key = GetKey().toUpper();
    return key.contains(QStringLiteral("PROXIED")) || key.contains(QStringLiteral("PROXY"));
}

bool CUserParamConnection::LoadWord(const QStringList& tokens, int token, QString& text, quint8& kind,
                                    unsigned missingText, unsigned badText, QString& error)
{
    // A token past the end of the list reads as an empty string, so a short entry ends in the
    // missing-text error below rather than in an access out of range.
    text = tokens.value(token).trimmed();
    kind = ClassifyFieldKind(text);
    // A proxy entry is accepted with an empty or non-numeric word. Text and kind are already
    // stored by now, so they are kept as given.
    if (IsProxyEntry())
        return true;
    if (text.isEmpty()) {
        error = KelFormat(ProtocolString(missingText), GetKey(), GetName());
        return false;
    }
    int parseError = 0;
    // Only the error matters here. The number is dropped and the stored text is parsed again
    // whenever the word is needed.
    ParseEdsNumber(text, parseError, 0);
    if (parseError) {
        // The analyser reports it, with the file and the line.
        error = KelFormat(ProtocolString(badText), GetKey(), GetName());
        return false;
    }
    return true;
}

int CUserParamConnection::LoadFromEds(const QStringList& tokens, QString& error)
{
    // The words are loaded in order and the first failure ends the load, so after a 0 the object
    // is only partly filled.
    if (!LoadWord(tokens, 3, m_strTriggerAndTransportMask, m_byTriggerAndTransportMask, kTriggerMissingText,
                  kTriggerNotANumberText, error) ||
        !LoadWord(tokens, 4, m_strConnectionParameters, m_byConnectionParameters, kParametersMissingText,
                  kParametersNotANumberText, error))
        return 0;
    // The two arrays run in parallel and follow the token order: index 0 is token 5 (O->T RPI),
    // index 5 is token 10 (T->O format) and index 9 is token 14. Moving an element in one array
    // alone would pair a text with another field's kind.
    QString* texts[] = {&m_strOTRPI,       &m_strOTSize,       &m_strOTFormat,    &m_strTORPI,
                        &m_strTOSize,      &m_strTOFormat,     &m_strConfig1Size, &m_strConfig1Format,
                        &m_strConfig2Size, &m_strConfig2Format};
    quint8* kinds[] = {&m_byOTRPI,       &m_byOTSize,       &m_byOTFormat,    &m_byTORPI,
                       &m_byTOSize,      &m_byTOFormat,     &m_byConfig1Size, &m_byConfig1Format,
                       &m_byConfig2Size, &m_byConfig2Format};
    for (int field = 0; field < 10; ++field) {
        *texts[field] = tokens.value(5 + field);
        *kinds[field] = ClassifyFieldKind(*texts[field]);
    }
    // The path is token 17, hence at least 18 tokens. With fewer, the path and its kind stay as
    // they were, which is not an error. The kind is set to bytes without classifying the text.
    if (tokens.size() >= 18) {
        m_strPath = tokens.at(17).trimmed();
        m_byPath = KIND_BYTES;
    }
    // From here on GetIOType answers 64 for these keys, whatever the trigger word says.
    const QString upperKey = GetKey().toUpper();
    if (upperKey.contains(QStringLiteral("579_ADAPTER")) || upperKey.contains(QStringLiteral("243_ADAPTER")))
        m_nRackOptimization = kRackAdapterConnection;
    // The device is looked for two levels up, so the entry must already sit in its group when it
    // is loaded; otherwise the flag is not set.
    CAppParamGroup* parent = GetParent();
    if (parent && IsAdvanceGenericDevice(parent->GetParent()))
        m_bAdvanceGeneric = 1;
    return 1;
}

// Parses the text on each call. A result of 0 can be a real zero or a failed parse; only the
// message tells them apart.
quint32 CUserParamConnection::WordOf(const QString& text, const char* field)
{
    int error = 0;
    const auto word = static_cast<quint32>(ParseEdsNumber(text, error, 0));
    if (!error)
        return word;
    OutputParamMessage(KelFormat(ProtocolString(kNotADwordText), field, GetKey()), 0, this);
    return 0;
}

quint32 CUserParamConnection::GetTriggerAndTransportMask()
{
    return WordOf(m_strTriggerAndTransportMask, "TriggerAndTransportMask");
}

quint32 CUserParamConnection::GetConnectionParameters()
{
    return WordOf(m_strConnectionParameters, "ConnectionParameters");
}

int CUserParamConnection::GetIOType()
{
    // -1 means no override. The overrides 63 and 64 cannot clash with a type from the word, which
    // is four bits wide and so at most 15.
    if (m_nRackOptimization != -1)
        return m_nRackOptimization;
    // Bits 24 to 27 are used as one number: 0x04010002 gives 0x04000000, shifted down to 4.
    return static_cast<int>((GetTriggerAndTransportMask() & 0x0F000000u) >> 24);
}

CAppParam* CUserParamConnection::FindFieldParam(quint8 kind, const QString& groupName, const QString& text,
                                                CAppParam* owner, CAppParam* node)
{
    // The lookup works on a trimmed copy, while the message quotes the text as it was given.
    // Without an owner the node stands in for it.
    QString reference = text.trimmed();
    CAppParamGroup* group = GetReferencedGroup(kind, groupName, reference, this, node, owner ? owner : node);
    CAppParam* found = nullptr;
    if (group && !reference.isEmpty() && group->GetAt(reference, found) && found)
        return found;
    OutputParamMessage(KelFormat(ProtocolString(kParamNotFoundText), GetName(), text), 0, node);
    return nullptr;
}

void CUserParamConnection::RemovePathParams(const QString& token, CAppParam* node, CAppParam* owner)
{
    // An empty token would match at every position and make arbitrary pieces of the path pass for
    // names.
    if (token.isEmpty())
        return;
    // The path text itself is not changed, so positions stay valid during the loop. Each new
    // search starts four characters after the last hit.
    for (qsizetype at = m_strPath.indexOf(token); at >= 0; at = m_strPath.indexOf(token, at + 4)) {
        const qsizetype blank = m_strPath.indexOf(u' ', at);
        // The name runs from the token to the next blank, or to the end of the path when none
        // follows. With the token "[Param", the path "20 04 [Param3] 30 03" gives "[Param3]".
        QString name = m_strPath.mid(at, blank < 0 ? -1 : blank - at);
        CAppParamGroup* group =
            GetReferencedGroup(m_byPath, QStringLiteral("Params"), name, this, node, owner ? owner : node);
        CAppParam* found = nullptr;
        if (group && group->GetAt(name, found) && found)
            group->RemoveParam(name);
    }
}

void CUserParamConnection::MakeRackOptModuleConnection(CAppParamGroup* connections)
{
    // This override also makes CheckConnection accept the entry without looking at its two words.
    m_nRackOptimization = kRackModuleConnection;
    SetOTRPIText(QStringLiteral("0"), KIND_CONSTANT);
    SetTORPIText(QStringLiteral("0"), KIND_CONSTANT);
    m_byPath = KIND_BYTES;
    CAppParamGroup* parent = connections ? connections->GetParent() : nullptr;
    const int family = GetRackOptAdapterFamily(parent ? parent->GetParent() : nullptr);
    if (family == 1) {
        // Family 1 gets a whole new path, while any family other than 0 and 1 keeps the one it
        // has.
        m_strPath = QStringLiteral("20 04 24 03 2C 01 2C 02");
    } else if (family == 0) {
        // For family 0 only the bytes after the first two marks change: "20 04 24 01 2C 05 2C 06"
        // becomes "20 04 24 01 2C C2 2C C1". The replacement is as long as what it replaces, so
        // starting at first + 3 passes just the first mark.
        const qsizetype first = ReplaceAfterPortMark(m_strPath, 0, QStringLiteral("C2"));
        if (first >= 0)
            ReplaceAfterPortMark(m_strPath, first + 3, QStringLiteral("C1"));
    }
}

void CUserParamConnection::SetRackIOType(const QString& direction)
{
    // The match is exact, including case, and an unknown text leaves the earlier direction in
    // place after a message. GetIOType does not use this field; GetRackIOType returns it.
    if (direction == QStringLiteral("I"))
        m_nIOType = 0;
    else if (direction == QStringLiteral("O"))
        m_nIOType = 1;
    else if (direction == QStringLiteral("IO"))
        m_nIOType = 2;
    else
        OutputParamMessage(ProtocolString(kRackIoTypeText), 1, this);
}

void CUserParamConnection::Serialize(CAppRecord* record)
{
    CAppParam::Serialize(record);
    // Each value goes under the name set just before it, so SetName must come before its _Do. The
    // names are literals, and renaming a member does not change them.
    const auto text = [record](const char* name, quint8& kind, const char* textName, QString& value) {
        record->SetName(QString::fromLatin1(name));
        record->_Do(kind);
        record->SetName(QString::fromLatin1(textName));
        record->_Do(value);
    };
    text("m_byTriggerAndTransportMask", m_byTriggerAndTransportMask, "m_strTriggerAndTransportMask",
         m_strTriggerAndTransportMask);
    text("m_byConnectionParameters", m_byConnectionParameters, "m_strConnectionParameters",
         m_strConnectionParameters);
    text("m_byOTRPI", m_byOTRPI, "m_strOTRPI", m_strOTRPI);
    text("m_byOTSize", m_byOTSize, "m_strOTSize", m_strOTSize);
    text("m_byOTFormat", m_byOTFormat, "m_strOTFormat", m_strOTFormat);
    text("m_byTORPI", m_byTORPI, "m_strTORPI", m_strTORPI);
    text("m_byTOSize", m_byTOSize, "m_strTOSize", m_strTOSize);
    text("m_byTOFormat", m_byTOFormat, "m_strTOFormat", m_strTOFormat);
    text("m_byConfig1Size", m_byConfig1Size, "m_strConfig1Size", m_strConfig1Size);
    text("m_byConfig1Format", m_byConfig1Format, "m_strConfig1Format", m_strConfig1Format);
    text("m_byConfig2Size", m_byConfig2Size, "m_strConfig2Size", m_strConfig2Size);
    text("m_byConfig2Format", m_byConfig2Format, "m_strConfig2Format", m_strConfig2Format);
    text("m_byPath", m_byPath, "m_strPath", m_strPath);
    record->SetName(QStringLiteral("m_bIsValid"));
    record->_Do(m_bIsValid);
    record->SetName(QStringLiteral("m_byKeing"));
    record->_Do(m_byKeing);
    record->SetName(QStringLiteral("m_nRackOptimization"));
    record->_Do(m_nRackOptimization);
    record->SetName(QStringLiteral("m_nIOType"));
    record->_Do(m_nIOType);
    record->SetName(QStringLiteral("m_dwConnectionID"));
    record->_Do(m_dwConnectionID);
    record->SetName(QStringLiteral("m_bAdvanceGeneric"));
    record->_Do(m_bAdvanceGeneric);
}

namespace {

// The extreme values of the variant types that have them.
bool ExtremeOf(quint16 type, bool highest, CAppVariant& value)
{
    switch (type) {
    case CAppVariant::VT_I1:
        value = CAppVariant(static_cast<qint8>(highest ? 127 : -128));
        return true;
    case CAppVariant::VT_UI1:
        value = CAppVariant(static_cast<quint8>(highest ? 255 : 0));
        return true;
    case CAppVariant::VT_I2:
        value = CAppVariant(static_cast<qint16>(highest ? 32767 : -32768));
        return true;
    case CAppVariant::VT_UI2:
        value = CAppVariant(static_cast<quint16>(highest ? 65535 : 0));
        return true;
    case CAppVariant::VT_I4:
        // The lowest value is written as a subtraction because 2147483648 does not fit a 32-bit
        // int literal.
        value = CAppVariant(highest ? qint32(2147483647) : qint32(-2147483647 - 1));
        return true;
    case CAppVariant::VT_UI4:
        value = CAppVariant(highest ? quint32(0xFFFFFFFFu) : quint32(0));
        return true;
    case CAppVariant::VT_R4:
        // The lowest float is -FLT_MAX; FLT_MIN is the smallest positive normal value. The same
        // holds for DBL_MAX below.
        value = CAppVariant(highest ? FLT_MAX : -FLT_MAX);
        return true;
    case CAppVariant::VT_R8:
        value = CAppVariant(highest ? DBL_MAX : -DBL_MAX);
        return true;
    default:
        return false;
    }
}

} // namespace

void SetToTypeMaximum(CAppVariant& value)
{
    // The type is read before the call overwrites the value, so the result keeps the variant's
    // type.
    ExtremeOf(value.GetType(), true, value);
}

void SetToTypeMinimum(CAppVariant& value)
{
    ExtremeOf(value.GetType(), false, value);
}
