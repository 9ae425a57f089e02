/*
 * Registers two parameter classes and a check rule with the framework and gives them the bodies
 * that record and load tests drive. Each Serialize runs the base class first, then adds its own
 * step. The probe and the rule report through static members, which all instances share and which
 * outlive a single test, so a test has to set or clear them itself.
 */
#include "KelTestXmlClasses.h"

#include "CAppException.h"
#include "CAppRecord.h"
#include "CAppResources.h"

KEL_IMPLEMENT_DYNCREATE(KelXmlWordsParam, CAppParam)
KEL_IMPLEMENT_REGISTER(KelXmlWordsParam, u"Param Kel Xml Words")

void KelXmlWordsParam::Serialize(CAppRecord* record)
{
    CAppParam::Serialize(record);
    // The name is handed to the record apart from the value, so each SetName has to stay directly
    // before its _Do.
    record->SetName(QStringLiteral("Signed"));
    record->_Do(m_cSigned);
    record->SetName(QStringLiteral("Byte"));
    record->_Do(m_byByte);
    record->SetName(QStringLiteral("Short"));
    record->_Do(m_nShort);
    record->SetName(QStringLiteral("Word"));
    record->_Do(m_wWord);
    record->SetName(QStringLiteral("Long"));
    record->_Do(m_lLong);
    record->SetName(QStringLiteral("DWord"));
    record->_Do(m_dwDWord);
    record->SetName(QStringLiteral("Wide"));
    record->_Do(m_qwWide);
    record->SetName(QStringLiteral("Text"));
    record->_Do(m_strText);
    record->SetName(QStringLiteral("Any"));
    record->_Do(m_Any);
    record->SetName(QStringLiteral("Kind"));
    record->_Do(m_Kind);
    record->SetName(QStringLiteral("Bits"));
    record->_Do(m_Bits);
    record->SetName(QStringLiteral("Texts"));
    record->_Do(m_Texts);
    record->SetName(QStringLiteral("Lines"));
    record->_Do(m_Lines);
    record->SetName(QStringLiteral("Bytes"));
    record->_Do(m_Bytes);
    record->SetName(QStringLiteral("Words"));
    record->_Do(m_Words);
}

void KelXmlWordsParam::_ResourcesInit(CAppResources* resources)
{
    resources->CreateProfile(QStringLiteral("KelXmlWordsParam"));
}

KEL_IMPLEMENT_DYNCREATE(KelXmlProbeParam, CAppParam)
KEL_IMPLEMENT_REGISTER(KelXmlProbeParam, u"Param Kel Xml Probe")

std::function<void()> KelXmlProbeParam::s_onLoad;

void KelXmlProbeParam::Serialize(CAppRecord* record)
{
    CAppParam::Serialize(record);
    // Calling an empty std::function throws, so a load without a hook must skip the call. The base
    // part has been read by now.
    if (record->IsModeLoad() && s_onLoad)
        s_onLoad();
}

void KelXmlProbeParam::_ResourcesInit(CAppResources* resources)
{
    resources->CreateProfile(QStringLiteral("KelXmlProbeParam"));
}

KEL_IMPLEMENT_DYNCREATE(KelXmlCheckRule, CAppRuleCheck)
KEL_IMPLEMENT_REGISTER(KelXmlCheckRule, u"Rule Kel Xml Check")

QStringList KelXmlCheckRule::s_checkedKeys;

void KelXmlCheckRule::Check(CAppParam* param)
{
    // The key is noted before the value is tested, so a refused parameter is listed too.
    s_checkedKeys.append(param->GetKey());
    // The comparison is case-sensitive: "bad" passes.
    if (param->GetFmtValue() == QLatin1String("BAD"))
        KEL_THROW(QStringLiteral("Check Error : %s holds BAD"), param->GetKey());
}

void KelXmlCheckRule::_ResourcesInit(CAppResources* resources)
{
    (void)resources;
}
