#pragma once
// Classes the XML description tests register, as a client library would: a
// parameter with a member of every type a record visits, a parameter that
// runs a test hook while it is being loaded, and a check rule that counts
// the parameters it checks and refuses the value "BAD".
#include "CAppDynamic.h"
#include "CAppParam.h"
#include "CAppRuleCheck.h"
#include "CAppStringList.h"
#include "CAppToolsFlags.h"
#include "CAppToolsType.h"

#include <QByteArray>
#include <QList>
#include <QStringList>

#include <functional>

class KelXmlWordsParam : public CAppParam
{
    KEL_DECLARE_DYNCREATE(KelXmlWordsParam)

public:
    void Serialize(CAppRecord* record) override;

    qint8 m_cSigned = 0;
    quint8 m_byByte = 0;
    qint16 m_nShort = 0;
    quint16 m_wWord = 0;
    qint32 m_lLong = 0;
    quint32 m_dwDWord = 0;
    quint64 m_qwWide = 7;
    QString m_strText;
    CAppVariant m_Any;
    CAppTools::Type m_Kind = CAppTools::Type(quint32(3));
    CAppTools::Flags m_Bits = CAppTools::Flags(1);
    QStringList m_Texts;
    CAppStringList m_Lines;
    QByteArray m_Bytes;
    QList<quint32> m_Words;

private:
    friend class CAppDynamic;
    static void _ResourcesInit(CAppResources* resources);
};

class KelXmlProbeParam : public CAppParam
{
    KEL_DECLARE_DYNCREATE(KelXmlProbeParam)

public:
    void Serialize(CAppRecord* record) override;

    // Run each time a probe is loaded.
    static std::function<void()> s_onLoad;

private:
    friend class CAppDynamic;
    static void _ResourcesInit(CAppResources* resources);
};

class KelXmlCheckRule : public CAppRuleCheck
{
    KEL_DECLARE_DYNCREATE(KelXmlCheckRule)

public:
    void Check(CAppParam* param) override;

    static QStringList s_checkedKeys;

private:
    friend class CAppDynamic;
    static void _ResourcesInit(CAppResources* resources);
};
