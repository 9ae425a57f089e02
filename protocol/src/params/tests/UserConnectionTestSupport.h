#pragma once
// Helpers of the connection tests: the library and configuration links
// holding a root group for one scope, and limit groups built by the key
// rules of the device library description.

#include "CAppParamGroup.h"
#include "CAppParamNumeric.h"
#include "CAppParamValue.h"
#include "BaseDllRules.h"
#include "CBaseLnkConfig.h"

#include <QFile>
#include <QString>
#include <QXmlStreamReader>

#include <filesystem>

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

// The keys of the installation's displayed-connection template that
// filling a displayed connection reads: type and key, both RPIs (1 to
// 10000 ms, 20 ms by default) and the symbol, hidden.
inline void AddDisplayTemplate(CAppParamGroup* display)
{
    AddNumber(display, QStringLiteral("CONNTYPE"), 0);
    AddText(display, QStringLiteral("KEY_CONN"), QString());
    for (const char* key : {"GEN_INPUT_RPI", "GEN_OUTPUT_RPI"}) {
        auto* rpi = new CAppParamNumeric(QString::fromLatin1(key));
        rpi->SetType(CAppVariant::VT_R4);
        rpi->SetMinValue(CAppVariant(1.0f));
        rpi->SetMaxValue(CAppVariant(10000.0f));
        rpi->SetDefaultValue(CAppVariant(20.0f));
        rpi->SetVariant(CAppVariant(20.0f));
        display->SetAt(QString::fromLatin1(key), rpi);
    }
    AddText(display, QStringLiteral("GEN_SYMBOL"), QString());
    display->FindSetFlags(QStringLiteral("GEN_SYMBOL"), CAppParam::FLAG_HIDDEN);
}

// The CONN_LIMIT groups of the shipped device library description, under
// a library root: numbers for single bits, texts for fields and key "31".
inline CAppParamGroup* ShippedLimitRoot(const std::filesystem::path& description)
{
    auto* root = new CAppParamGroup(QStringLiteral("library"));
    QFile file(QString::fromStdString(description.string()));
    if (!file.open(QIODevice::ReadOnly))
        return root;
    QXmlStreamReader xml(&file);
    CAppParamGroup* limits = nullptr;
    CAppParamGroup* current = nullptr;
    while (!xml.atEnd()) {
        xml.readNext();
        const QString key = xml.attributes().value(QStringLiteral("Key")).toString();
        const QString value = xml.attributes().value(QStringLiteral("Value")).toString();
        if (xml.isStartElement() && xml.name() == QStringLiteral("Group")) {
            if (key == QStringLiteral("CONN_LIMIT"))
                limits = AddGroup(root, key);
            else if (limits)
                current = AddGroup(limits, key);
        } else if (xml.isEndElement() && xml.name() == QStringLiteral("Group") && limits && !current) {
            break;
        } else if (xml.isEndElement() && xml.name() == QStringLiteral("Group")) {
            current = nullptr;
        } else if (xml.isStartElement() && current && xml.name() == QStringLiteral("Param")) {
            AddNumber(current, key, value.toUInt());
        } else if (xml.isStartElement() && current && xml.name() == QStringLiteral("Define")) {
            AddText(current, key, value);
        }
    }
    return root;
}

} // namespace usereds::test
