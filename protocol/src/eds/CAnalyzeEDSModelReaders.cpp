// The readers of the entries that become objects of the EDS model: ports,
// device parameters and their enumerations, parameter groups, connections,
// assemblies, variants, racks and proxies.

#include "CAnalyzeEDS.h"

#include "EdsAnalysisHost.h"
#include "ParseEdsNumber.h"

#include "UserParamAssembly.h"
#include "UserParamConnection.h"
#include "UserParamNumericEIP.h"
#include "UserParamProx.h"
#include "UserParamRack.h"
#include "UserParamVariant.h"
#include "UserParamFromEds.h"
#include "UserParamHelpers.h"

#include "CAppFormat.h"
#include "CAppParamEnumSingle.h"
#include "CAppParamGroup.h"
#include "CAppParamValue.h"

#include <functional>

namespace {

// Turns the tokens of one statement, held in m_listArg, into an object under m_pCurrentGroup, the
// group of the open section. In a numbered entry token 0 is the keyword, token 1 its number, token
// 2 the "=" and the fields start at token 3. With no section open a reader does nothing and
// returns 1; a result of 0 reports failure. Objects are mostly added to the group first and filled
// afterwards, so a failure halfway can leave a partly filled object behind. Enumerations are kept
// twice, as children of their group and in m_readPairs, from which MergeEnumeration later takes
// them.
constexpr unsigned kSyntaxError = 11062;
constexpr unsigned kWarningAtLine = 11063;
constexpr unsigned kNoParamForEnum = 11069;
constexpr unsigned kStatementFailed = 11073;
constexpr unsigned kTwoEnumerations = 11210;

// The fewest tokens of a connection entry: its path, EDS field 15, is
// token 17.
constexpr qsizetype kConnectionTokens = 17;
// Name and help are the last two tokens that the size check of ReadConnexion guarantees: 17 tokens
// are numbered 0 to 16.
constexpr int kConnectionNameToken = 15;
constexpr int kConnectionHelpToken = 16;
// The fewest tokens of an assembly entry.
constexpr qsizetype kAssemblyTokens = 6;
// The one-space token that stands for an empty field.
const QString kEmptyField = QStringLiteral(" ");

} // namespace

// The new parameter belongs to the group once AddTo succeeds; on failure the result is null and
// m_strMessage is set.
CAppParam* CAnalyzeEDS::AddChild(CAppParamGroup* group, const QString& key, const QString& name,
                                 const CAppVariant& value)
{
    auto param = std::make_unique<CAppParamValue>(name);
    param->SetVariant(value);
    return AddTo(group, key, std::move(param));
}

// Enumerations use the same few keys over and over, so they are made once and kept in m_pairKeys,
// value and text alternating. The text key of pair 3 has index 7, and the loop grows the list two
// at a time until it holds 8 keys. Since keys are added in twos, half the size is the number of
// the next pair. Pairs outside the kept range get a fresh string.
QString CAnalyzeEDS::PairKey(int pair, bool text)
{
    if (pair < 0 || pair >= kKeptPairKeys)
        return (text ? QStringLiteral("Text") : QStringLiteral("Value")) + QString::number(pair);
    const auto index = static_cast<size_t>(pair) * 2 + (text ? 1 : 0);
    while (m_pairKeys.size() <= index) {
        const QString number = QString::number(m_pairKeys.size() / 2);
        m_pairKeys.push_back(QStringLiteral("Value") + number);
        m_pairKeys.push_back(QStringLiteral("Text") + number);
    }
    return m_pairKeys[index];
}

// Both children must be stored under keys of the same pair number, because PairsOf finds a text
// only through the number of its value.
bool CAnalyzeEDS::AddPair(CAppParamGroup* group, int pair, const CAppVariant& value, const QString& text)
{
    const QString valueKey = PairKey(pair, false);
    const QString textKey = PairKey(pair, true);
    return AddChild(group, valueKey, valueKey, value) && AddChild(group, textKey, textKey, CAppVariant(text));
}

int CAnalyzeEDS::ReadParamPort()
{
    return Guarded("ReadParamPort", [&] {
        if (!m_pCurrentGroup)
            return 1;
        if (!CheckEquals(2))
            return 0;
        const QString key = NumberedKey();
        const QString typeName = Token(3);
        const QString portName = Token(4);
        const QString portObject = Token(5);
        const QString number = Token(6);
        // AddTo returns the very object it was given, which is what makes this cast valid.
        auto* port =
            static_cast<CAppParamGroup*>(AddTo(m_pCurrentGroup, key, std::make_unique<CAppParamGroup>(key)));
        if (!port)
            return 0;
        const QString typeKey = QStringLiteral("Port Type Name");
        const QString nameKey = QStringLiteral("Port Name");
        const QString objectKey = QStringLiteral("Port Object");
        const QString numberKey = QStringLiteral("Port Number");
        if (!AddChild(port, typeKey, typeKey, CAppVariant(typeName)) ||
            !AddChild(port, nameKey, nameKey, CAppVariant(portName)) ||
            !AddChild(port, objectKey, objectKey, CAppVariant(portObject)))
            return 0;
        // The port number child is added even when the field is empty; it then has its type but no
        // value set here.
        auto numeric = std::make_unique<CUserParamNumericEIP>(numberKey);
        numeric->SetType(CAppVariant::VT_UI4);
        if (number != kEmptyField) {
            // A port number that does not read keeps what the parser gave.
            int ignoredError = 0;
            numeric->SetVariant(CAppVariant(static_cast<quint32>(ParseEdsNumber(number, ignoredError, 0))));
        }
        return AddTo(port, numberKey, std::move(numeric)) ? 1 : 0;
    });
}

int CAnalyzeEDS::ReadConfigParam()
{
    return Guarded("ReadConfigParam", [&] {
        if (!m_pCurrentGroup)
            return 1;
        // Inside an EnumPar section a parameter entry carries the texts of an enumeration, not a
        // definition.
        if (m_bEnumPar)
            return ReadEnumDeviceNet();
        CAppParam* param = nullptr;
        quint16 descriptor = 0;
        int warning = 0;
        const int result =
            CreateParamFromEds(m_listArg, m_pCurrentGroup, m_strMessage, param, descriptor, warning);
        // A warning is shown with its file and line whether or not the parameter was created; only
        // the result decides if the analysis goes on.
        if (warning)
            eds::Message(KelFormat(eds::Text(kWarningAtLine), m_strFileName, m_nLine, m_strMessage), 0);
        return result ? 1 : 0;
    });
}

// Entries of this form list texts without values: the values count up from the minimum of the
// parameter, which must therefore have been read already. A missing or non-numeric parameter, or a
// second enumeration for the same one, is reported and skipped with result 1, so the first
// enumeration stays.
int CAnalyzeEDS::ReadEnumDeviceNet()
{
    return Guarded("ReadEnumDeviceNet", [&] {
        if (!m_pCurrentGroup)
            return 1;
        const QString paramKey = QStringLiteral("Param") + Token(1);
        const QString enumKey = QStringLiteral("Enum") + Token(1);
        CAppParam* found = nullptr;
        m_pCurrentGroup->GetAt(paramKey, found);
        // The class is checked before the cast because the key may name a parameter of another
        // kind.
        auto* numeric = CAppDynamic::GetPtrClass(CUserParamNumericEIP::GetThisClass(), found)
                            ? static_cast<CUserParamNumericEIP*>(found)
                            : nullptr;
        if (!numeric) {
            eds::Message(KelFormat(eds::Text(kNoParamForEnum), paramKey, m_strFileName), 1);
            return 1;
        }
        const qint32 minimum = VariantToInt32(numeric->GetMinValue());
        CAppParam* existing = nullptr;
        if (m_pCurrentGroup->GetAt(enumKey, existing)) {
            eds::Message(KelFormat(eds::Text(kTwoEnumerations), paramKey, m_strFileName), 0);
            return 1;
        }
        auto* group = static_cast<CAppParamGroup*>(
            AddTo(m_pCurrentGroup, enumKey, std::make_unique<CAppParamGroup>(enumKey)));
        if (!group)
            return 0;
        ReadPairs pairs;
        pairs.reserve(static_cast<size_t>(m_listArg.size()));
        for (int index = 3; index < m_listArg.size(); ++index) {
            const int pair = index - 3;
            // The sum is made in unsigned arithmetic, which wraps instead of overflowing. A
            // minimum of 5 gives 5, 6, 7; a minimum of -1 gives 4294967295, then 0. The keys still
            // count from "Value0" whatever the minimum is.
            const CAppVariant value(static_cast<quint32>(minimum) + static_cast<quint32>(pair));
            if (!AddPair(group, pair, value, m_listArg.at(index)))
                return 0;
            pairs.emplace_back(value, m_listArg.at(index));
        }
        // Recorded only after every child was stored, so that the record and the group's child
        // count agree when PairsToMerge compares them.
        m_readPairs[group] = std::move(pairs);
        return 1;
    });
}

int CAnalyzeEDS::ReadEnum()
{
    return Guarded("ReadEnum", [&] {
        if (!m_pCurrentGroup)
            return 1;
        // One keyword serves both sections: the "Enum" entries of the
        // EnumPar section hold texts only, numbered from the parameter's
        // minimum up, where those of the Params section hold pairs.
        if (m_bEnumPar)
            return ReadEnumDeviceNet();
        const QString key = NumberedKey();
        auto* group =
            static_cast<CAppParamGroup*>(AddTo(m_pCurrentGroup, key, std::make_unique<CAppParamGroup>(key)));
        if (!group)
            return 0;
        // An odd number of value tokens ends on the missing text.
        ReadPairs pairs;
        pairs.reserve(static_cast<size_t>(m_listArg.size() / 2));
        // Values sit at tokens 3, 5, 7 and texts right after them: for 0, "Off", 1, "On" pair 0
        // takes tokens 3 and 4, pair 1 takes 5 and 6. The value is stored as text here and becomes
        // a number only in the merge.
        for (int index = 3, pair = 0; index < m_listArg.size(); index += 2, ++pair) {
            const CAppVariant value(Token(index));
            const QString text = Token(index + 1);
            if (!AddPair(group, pair, value, text))
                return 0;
            pairs.emplace_back(value, text);
        }
        m_readPairs[group] = std::move(pairs);
        return 1;
    });
}

// The entry becomes an enumeration whose name is token 3. Its values are positions, not parameter
// numbers: the member at token 5 gets 0, the one at token 6 gets 1.
int CAnalyzeEDS::ReadGroup()
{
    return Guarded("ReadGroup", [&] {
        if (!m_pCurrentGroup)
            return 1;
        if (!CheckEquals(2))
            return 0;
        const QString key = NumberedKey();
        // Token 4, the member count, is not read: the members are counted.
        auto group = std::make_unique<CAppParamEnumSingle>(Token(3));
        group->ModifyFlags(0, CAppParam::FLAG_NEVER_TRANSLATED);
        for (int index = 5; index < m_listArg.size(); ++index)
            group->AddEntry(static_cast<quint32>(index - 5), m_listArg.at(index));
        return AddTo(m_pCurrentGroup, key, std::move(group)) ? 1 : 0;
    });
}

int CAnalyzeEDS::ReadConnexion()
{
    return Guarded("ReadConnexion", [&] {
        if (!m_pCurrentGroup)
            return 1;
        if (!CheckEquals(2))
            return 0;
        const QString key = NumberedKey();
        // Checked before the object is made, so a short entry leaves nothing in the group.
        if (m_listArg.size() < kConnectionTokens) {
            m_strMessage = eds::Text(kSyntaxError);
            return 0;
        }
        auto connection = std::make_unique<CUserParamConnection>(Token(kConnectionNameToken));
        connection->ModifyFlags(0, CAppParam::FLAG_NEVER_TRANSLATED);
        connection->SetHelp(Token(kConnectionHelpToken));
        // LoadFromEds is called on the object already in its group, hence the removal below when
        // it fails.
        auto* added = static_cast<CUserParamConnection*>(AddTo(m_pCurrentGroup, key, std::move(connection)));
        if (!added)
            return 0;
        QString error;
        if (added->LoadFromEds(m_listArg, error))
            return 1;
        // One bad connection is dropped; the analysis goes on.
        eds::Message(KelFormat(eds::Text(kStatementFailed), m_strFileName, m_nLine, error), 0);
        // The group owns the connection, so the pointer must not be used after this; the error
        // text was copied into the message before.
        m_pCurrentGroup->RemoveParam(key);
        return 1;
    });
}

int CAnalyzeEDS::ReadAssem()
{
    return Guarded("ReadAssem", [&] {
        if (!m_pCurrentGroup)
            return 1;
        if (!CheckEquals(2))
            return 0;
        // Six tokens mean at least three fields, tokens 3 to 5.
        if (m_listArg.size() < kAssemblyTokens) {
            m_strMessage = eds::Text(kSyntaxError);
            return 0;
        }
        // The assembly fills itself once its group holds it; its warnings
        // are its own and the analysis goes on whatever it found.
        auto* assembly = static_cast<CUserParamAssembly*>(
            AddTo(m_pCurrentGroup, NumberedKey(), std::make_unique<CUserParamAssembly>()));
        if (!assembly)
            return 0;
        assembly->LoadFromEds(m_listArg);
        return 1;
    });
}

int CAnalyzeEDS::ReadVariant()
{
    return Guarded("ReadVariant", [&] {
        // The cast in the callback is valid because ReadKeyingEntry hands back the same object
        // that is made here; the rack and proxy readers rely on this too.
        return ReadKeyingEntry(std::make_unique<CUserParamVariant>(), [&](CAppParam* entry, int& errorId) {
            return static_cast<CUserParamVariant*>(entry)->LoadFromEds(m_listArg, errorId);
        });
    });
}

int CAnalyzeEDS::ReadRack()
{
    return Guarded("ReadRack", [&] {
        return ReadKeyingEntry(std::make_unique<CUserParamRack>(), [&](CAppParam* entry, int& errorId) {
            return static_cast<CUserParamRack*>(entry)->LoadFromEds(m_listArg, errorId);
        });
    });
}

int CAnalyzeEDS::ReadProx()
{
    return Guarded("ReadProx", [&] {
        return ReadKeyingEntry(std::make_unique<CUserParamProx>(), [&](CAppParam* entry, int& errorId) {
            errorId = 0;
            return static_cast<CUserParamProx*>(entry)->SetArrayFields(m_listArg);
        });
    });
}

// The shared path of variants, racks and proxies: the entry is added under its numbered key, then
// filled by the callback, which returns nonzero on success or sets the number of the message to
// show. If the section or the "=" is missing, the entry is still owned here and is deleted on
// return.
int CAnalyzeEDS::ReadKeyingEntry(std::unique_ptr<CAppParam> entry,
                                 const std::function<int(CAppParam*, int&)>& fill)
{
    if (!m_pCurrentGroup)
        return 1;
    if (!CheckEquals(2))
        return 0;
    CAppParam* added = AddTo(m_pCurrentGroup, NumberedKey(), std::move(entry));
    if (!added)
        return 0;
    // A refused entry stays in the group; the analysis ends with its text.
    int errorId = 0;
    if (fill(added, errorId))
        return 1;
    m_strMessage = eds::Text(static_cast<unsigned>(errorId));
    return 0;
}
