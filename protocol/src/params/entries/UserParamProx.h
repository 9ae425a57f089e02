#pragma once
// A proxy entry of an EDS file, kept as its raw tokens (keyword and "="
// included) for the device model to read back when it merges a chassis with
// its modules.

#include "CAppParam.h"

#include <QByteArray>
#include <QStringList>

class CUserParamProx : public CAppParam
{
    KEL_DECLARE_DYNCREATE(CUserParamProx)

public:
    CUserParamProx();
    explicit CUserParamProx(const QString& name);
    ~CUserParamProx() override;

    // Stores a copy of the entry's tokens; 1.
    int SetArrayFields(const QStringList& tokens);
    void GetArrayFields(QStringList& tokens) const { tokens = m_strArrayFields; }
    void SetArrayOrigin(const QByteArray& origin) { m_oArrayOrigin = origin; }
    const QByteArray& GetArrayOrigin() const { return m_oArrayOrigin; }

    void Serialize(CAppRecord* record) override;

private:
    friend class CAppDynamic;
    friend class CAppResources;
    static void _ResourcesInit(CAppResources* resources);

    QStringList m_strArrayFields;
    QByteArray m_oArrayOrigin;
};
