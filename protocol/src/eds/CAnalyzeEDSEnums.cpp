// The enumerations of an analysed EDS merged into the parameters they name,
// then bit strings and BOOLs turned into enumerations.

#include "CAnalyzeEDS.h"

#include "EdsAnalysisHost.h"

#include "UserParamEnumSingleEIP.h"
#include "UserParamNumericEIP.h"
#include "UserParamConvert.h"
#include "UserParamHelpers.h"

#include "CAppFormat.h"
#include "CAppParamGroup.h"

#include <memory>
#include <utility>
#include <vector>

namespace {

// Finishes an analysis once its statements are read: the enumerations collected beside the
// parameters in "Params" are folded into the parameters they belong to. OnEDSEnd calls
// EndCheckEnum, which runs MergeEnumeration for each enumeration key and then the bit string and
// BOOL conversions. The value and text pairs come from m_readPairs, filled while the entries were
// read, or from the group's own children when that record does not match. A result of 0 ends the
// work with m_strMessage as its text.
constexpr unsigned kMemoryError = 11064;
constexpr unsigned kNoParamForEnum = 11069;

using EnumPairs = std::vector<std::pair<quint32, QString>>;

// "Value0", "Text0", "Value1", ... until either is missing; a value read
// as a signed number keeps its 32 bits.
template <typename PairKey> EnumPairs PairsOf(CAppParamGroup* enumeration, PairKey pairKey)
{
    EnumPairs pairs;
    // Three pairs end the loop at index 3, where "Value3" is not found; a value without its text
    // is dropped.
    for (int index = 0;; ++index) {
        CAppParam* value = nullptr;
        QString text;
        if (!enumeration->GetAt(pairKey(index, false), value) ||
            !enumeration->GetValue(pairKey(index, true), text))
            return pairs;
        pairs.emplace_back(VariantToUInt32(ParamVariant(value)), text);
    }
}

} // namespace

int CAnalyzeEDS::OnEDSEnd()
{
    return Guarded("OnEDSEnd", [&] {
        const int result = EndCheckEnum();
        if (result != 1)
            return result;
        // Reached on success only: warnings raised while entries were read are cleared, whereas a
        // failed merge keeps m_bWarning as it stands.
        m_bWarning = false;
        m_nLastResult = 1;
        return 1;
    });
}

int CAnalyzeEDS::EndCheckEnum()
{
    return Guarded("EndCheckEnum", [&] {
        CAppParamGroup* params = nullptr;
        CAppParam* found = nullptr;
        if (!m_pDevice->GetAt(QStringLiteral("Params"), found) || !(params = found->GetGroup()))
            return 1;
        // Merging removes the enumerations: the walk goes over their keys.
        for (const QString& enumKey : ChildKeysMatching(params, QStringLiteral("ENUM*"))) {
            if (!MergeEnumeration(params, enumKey))
                return 0;
        }
        // Runs after the merge, when bit strings with an enumeration of their own have already
        // been replaced.
        if (!ConvertBitStringParams(params, m_strFileName, m_strMessage) || !ConvertBoolParams(params)) {
            m_bWarning = true;
            eds::Message(m_strMessage, 0);
            return 0;
        }
        return 1;
    });
}

int CAnalyzeEDS::MergeEnumeration(CAppParamGroup* params, const QString& enumKey)
{
    CAppParam* enumParam = nullptr;
    params->GetAt(enumKey, enumParam);
    CAppParamGroup* enumeration = enumParam ? enumParam->GetGroup() : nullptr;
    if (!enumeration)
        return 1;
    // "Enum5" belongs to "Param5": the shared number is the only link between the two.
    QString paramKey = enumKey;
    paramKey.replace(QStringLiteral("Enum"), QStringLiteral("Param"));
    CAppParam* param = nullptr;
    if (!params->GetAt(paramKey, param)) {
        eds::Message(KelFormat(eds::Text(kNoParamForEnum), enumKey, m_strFileName), 1);
        return 1;
    }
    // The cast below relies on this check; for another class both the parameter and its
    // enumeration stay as they are.
    if (!IsExactClass(param, "CUserParamNumericEIP"))
        return 1;
    auto* numeric = static_cast<CUserParamNumericEIP*>(param);
    const bool bitString = IsBitStringDataType(numeric->GetEdsType()) != 0;
    if (!bitString && (numeric->GetDescriptor() & CUserParamNumericEIP::DESC_ENUM_AND_VALUES)) {
        ConvertNumericToNumAndEnum(numeric, enumeration, params);
        return 1;
    }
    auto merged = std::make_unique<CUserParamEnumSingleEIP>();
    const EnumPairs pairs = PairsToMerge(enumeration);
    if (bitString) {
        if (!AddBitEntries(numeric, pairs, *merged))
            return 0;
    } else {
        for (const auto& [value, text] : pairs)
            merged->AddEntry(value, text);
    }
    // The group takes ownership only if the replacement succeeds; otherwise merged still owns the
    // object and deletes it on return.
    const int replaced = ReplaceParamByEnumSingle(numeric, merged.get(), params);
    if (replaced)
        merged.release();
    // The record is keyed by the group's address, so it has to go before RemoveParam gives that
    // group up.
    m_readPairs.erase(enumeration);
    if (!params->RemoveParam(enumKey)) {
        m_strMessage = eds::Text(kMemoryError);
        return 0;
    }
    return replaced ? 1 : 0;
}

CAnalyzeEDS::EnumPairs CAnalyzeEDS::PairsToMerge(CAppParamGroup* enumeration)
{
    const auto read = m_readPairs.find(enumeration);
    // Each recorded pair stands for two children, so 4 pairs need a count of 8. With any other
    // count the record no longer mirrors the group, and the children are read instead.
    if (read == m_readPairs.end() || enumeration->GetCount() != 2 * read->second.size())
        return PairsOf(enumeration, [this](int pair, bool text) { return PairKey(pair, text); });
    EnumPairs pairs;
    pairs.reserve(read->second.size());
    for (const auto& [value, text] : read->second)
        pairs.emplace_back(VariantToUInt32(value), text);
    return pairs;
}

bool CAnalyzeEDS::AddBitEntries(CUserParamNumericEIP* numeric, const EnumPairs& pairs,
                                CUserParamEnumSingleEIP& merged)
{
    CheckBitStringDescriptor(numeric->GetDescriptor(), numeric, m_strFileName);
    quint32 firstBit = 0;
    quint32 lastBit = 0;
    // Without a bit range no entry can be placed, so this ends the merge, while messages from
    // AddNamedBitEntries are shown and the work goes on.
    if (!GetParamBitRange(firstBit, lastBit, numeric, m_strMessage)) {
        m_bWarning = true;
        eds::Message(m_strMessage, 0);
        return false;
    }
    AddNamedBitEntries(numeric, firstBit, lastBit, pairs, m_strFileName, merged, [&](const QString& text) {
        m_strMessage = text;
        eds::Message(m_strMessage, 1);
    });
    return true;
}
