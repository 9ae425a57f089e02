#pragma once
// Helpers of the connection tests: the library and configuration links
// holding a root group for one scope, and limit groups built by the key
// rules of the device library description.

#include "CAppParamGroup.h"
#include "CAppParamNumeric.h"
#include "CAppParamValue.h"
#include "basedllrules.h"
#include "baselnkconfig.h"

#include <QString>

namespace usereds::test {

// Creates the library (0) or configuration (2) link with the root for the
// object's life.
class LinkScope
{
public:
    LinkScope(int which, CAppParamGroup* root) : m_which(which)
    {
        CreateLinkObject(which);
        (which == 0 ? GetEquipListLink() : GetUserConfigLink())->SetRootGroup(root);
    }
    ~LinkScope() { DestroyLinkObject(m_which); }
    LinkScope(const LinkScope&) = delete;
    LinkScope& operator=(const LinkScope&) = delete;

private:
    int m_which;
};

inline CAppParamGroup* AddGroup(CAppParamGroup* parent, const QString& key)
{
    return static_cast<CAppParamGroup*>(parent->SetAt(key, new CAppParamGroup(key)));
}

inline void AddNumber(CAppParamGroup* group, const QString& key, quint32 value)
{
    auto* number = new CAppParamNumeric(key);
    number->SetType(CAppVariant::VT_UI4);
    number->SetVariant(CAppVariant(value));
    group->SetAt(key, number);
}

inline void AddText(CAppParamGroup* group, const QString& key, const QString& text)
{
    auto* value = new CAppParamValue(key);
    value->SetVariant(CAppVariant(text));
    group->SetAt(key, value);
}

// A device library root with the scanner's limits: class 1, cyclic and
// change of state, Listen Only, Input Only and Exclusive Owner, client
// only; fixed or variable sizes, no bytes per slot, formats 0, 1, 3, 4,
// point to point and multicast, every priority.
inline CAppParamGroup* FixtureLibraryRoot()
{
    auto* root = new CAppParamGroup(QStringLiteral("library"));
    CAppParamGroup* limits = AddGroup(root, QStringLiteral("CONN_LIMIT"));
    CAppParamGroup* trigger = AddGroup(limits, QStringLiteral("TRIGGER_AND_TRANSPORT"));
    for (int bit = 0; bit <= 30; ++bit)
        AddNumber(trigger, QString::number(bit),
                  bit == 1 || bit == 16 || bit == 17 || (bit >= 24 && bit <= 26));
    AddText(trigger, QStringLiteral("31"), QStringLiteral("0"));
    CAppParamGroup* parameters = AddGroup(limits, QStringLiteral("CONNECTION_PARAMETERS"));
    AddText(parameters, QStringLiteral("4 - 5"), QStringLiteral("0"));
    AddText(parameters, QStringLiteral("6 - 7"), QStringLiteral("0"));
    AddText(parameters, QStringLiteral("8 - 10"), QStringLiteral("0 1 3 4"));
    AddText(parameters, QStringLiteral("12 - 14"), QStringLiteral("0 1 3 4"));
    for (int bit = 16; bit <= 31; ++bit)
        AddNumber(parameters, QString::number(bit), bit != 19 && bit != 23);
    return root;
}

} // namespace usereds::test
