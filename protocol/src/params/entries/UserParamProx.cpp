/*
 * Keeps the tokens of a proxy entry unparsed, next to a separate byte array for their origin, and
 * writes both after the base class's own data. Tokens and origin are set independently, so setting
 * one leaves the other as it was.
 */
#include "UserParamProx.h"

#include "CAppDynamic.h"
#include "CAppRecord.h"
#include "CAppResources.h"
#include "BaseHostMessages.h"

KEL_IMPLEMENT_DYNCREATE(CUserParamProx, CAppParam)
KEL_IMPLEMENT_REGISTER(CUserParamProx, u"Param ProxyElement")

void CUserParamProx::_ResourcesInit(CAppResources* resources)
{
    if (!resources || !resources->CreateProfile(QStringLiteral("CUserParamProx")))
        RaiseBadPointer("src\\user\\UserParamProx", __LINE__);
}

CUserParamProx::CUserParamProx() = default;

CUserParamProx::CUserParamProx(const QString& name)
{
    SetName(name);
}

CUserParamProx::~CUserParamProx() = default;

int CUserParamProx::SetArrayFields(const QStringList& tokens)
{
    m_strArrayFields = tokens;
    return 1;
}

void CUserParamProx::Serialize(CAppRecord* record)
{
    CAppParam::Serialize(record);
    // SetName labels the _Do that follows, so each pair of calls must stay together.
    record->SetName(QStringLiteral("m_strArrayFields"));
    record->_Do(m_strArrayFields);
    record->SetName(QStringLiteral("m_oArrayOrigin"));
    record->_Do(m_oArrayOrigin);
}
