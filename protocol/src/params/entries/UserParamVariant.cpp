/*
 * Reads a variant entry into a switch text and two parallel lists, where the same index in the
 * value list and the entry list makes one selection pair. Loading takes name, help, switch and
 * pairs in that order and returns at the first failure, keeping what was read until then. The
 * switch is stored as text and is not resolved against a device here.
 */
#include "UserParamVariant.h"

#include "CAppDynamic.h"
#include "CAppRecord.h"
#include "CAppResources.h"
#include "ParseEdsNumber.h"
#include "UserParamNumericEIP.h"
#include "BaseHostMessages.h"

namespace {

constexpr int kNameToken = 3;
constexpr int kHelpToken = 4;
constexpr int kSwitchToken = 8;
// The selection pairs (value, entry) start right after the switch.
constexpr int kFirstPairToken = 9;
constexpr int kRequiredPairs = 2;

} // namespace

KEL_IMPLEMENT_DYNCREATE(CUserParamVariant, CAppParam)
KEL_IMPLEMENT_REGISTER(CUserParamVariant, u"Param EDSVariant")

void CUserParamVariant::_ResourcesInit(CAppResources* resources)
{
    if (!resources || !resources->CreateProfile(QStringLiteral("CUserParamVariant")))
        RaiseBadPointer("src\\user\\UserParamVariant", __LINE__);
}

CUserParamVariant::CUserParamVariant()
{
    Reset();
}

CUserParamVariant::CUserParamVariant(const QString& name)
{
    Reset();
    SetName(name);
}

CUserParamVariant::~CUserParamVariant() = default;

void CUserParamVariant::Reset()
{
    m_strSwitch.clear();
    m_strRememberedCandidates.clear();
    // -1 stands for no choice, since 0 is a valid candidate index.
    m_nRememberedChoice = -1;
}

int CUserParamVariant::LoadFromEds(const QStringList& tokens, int& errorId)
{
    SetName(EdsField(tokens, kNameToken));
    SetHelp(EdsField(tokens, kHelpToken));
    // Trimmed first, so a switch of blanks alone counts as missing.
    m_strSwitch = EdsField(tokens, kSwitchToken).trimmed();
    if (m_strSwitch.isEmpty()) {
        errorId = kNoSwitchSelector;
        return 0;
    }
    // The first pair takes tokens 9 and 10, so fewer than 11 tokens cannot hold one.
    if (tokens.size() <= kFirstPairToken + 1) {
        errorId = kNoSelectionEntry;
        return 0;
    }
    // With 13 tokens the pairs start at 9 and 11 and the load succeeds. With 12 there are two
    // values but only one entry, and the count of entries below fails with kTwoEntriesRequired.
    for (int token = kFirstPairToken; token < tokens.size(); token += 2) {
        int error = 0;
        // The value is kept, cut to 16 bits, even when it does not read.
        m_dwSelectionValueArray.append(static_cast<quint16>(ParseEdsNumber(tokens.at(token), error, 0)));
        if (error) {
            errorId = error;
            return 0;
        }
        // A last value without an entry stays in the value list and never
        // selects anything.
        if (token + 1 < tokens.size())
            m_strSelectionEntry.append(tokens.at(token + 1));
    }
    if (m_strSelectionEntry.size() < kRequiredPairs) {
        errorId = kTwoEntriesRequired;
        return 0;
    }
    return 1;
}

void CUserParamVariant::Serialize(CAppRecord* record)
{
    CAppParam::Serialize(record);
    record->SetName(QStringLiteral("m_dwSelectionValueArray"));
    record->_Do(m_dwSelectionValueArray);
    record->SetName(QStringLiteral("m_strSelectionEntry"));
    record->_Do(m_strSelectionEntry);
    record->SetName(QStringLiteral("m_strSwitch"));
    record->_Do(m_strSwitch);
}
