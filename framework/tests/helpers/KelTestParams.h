#pragma once
// Small parameter kinds for the tests: one that holds a value, one that
// counts its checks and its destruction, and a record that lists what a
// parameter describes to it.
#include "CAppParamGroup.h"
#include "CAppRecord.h"

#include <QStringList>

class KelValueParam : public CAppParam
{
public:
    using CAppParam::GetVariant;
    using CAppParam::SetVariant;
    explicit KelValueParam(const CAppVariant& initial = CAppVariant()) : value(initial) {}
    CAppVariant value;

protected:
    CAppVariant GetVariant() override { return value; }
    void SetVariant(const CAppVariant& newValue) override { value = newValue; }
};

class KelCountingParam : public CAppParam
{
public:
    explicit KelCountingParam(int* checks = nullptr, bool* deleted = nullptr)
        : m_checks(checks), m_deleted(deleted)
    {
    }
    ~KelCountingParam() override
    {
        if (m_deleted)
            *m_deleted = true;
    }
    int RawDataAnswer(CAppDataRecord* record, unsigned bits) { return IsDataSerializable(record, bits); }

protected:
    void _Check() override
    {
        CAppParam::_Check();
        if (m_checks)
            ++*m_checks;
    }

private:
    int* m_checks;
    bool* m_deleted;
};

class KelCountingGroup : public CAppParamGroup
{
public:
    explicit KelCountingGroup(int* checks) : m_checks(checks) {}

protected:
    void _Check() override
    {
        CAppParamGroup::_Check();
        ++*m_checks;
    }

private:
    int* m_checks;
};

// Lists "name:type" for every element a parameter hands over.
struct KelListingRecord : CAppRecord
{
    QStringList seen;
    void Serialize(void* element, unsigned index) override
    {
        QString text = GetName() + u':' + QString::number(GetType(), 16);
        if (GetType() == TYPE_STRING)
            text += u'=' + *static_cast<QString*>(element);
        else if (GetType() == (TYPE_LIST | TYPE_PARAM))
            text += u'#' + QString::number(index) + u'=' + (*static_cast<CAppParam**>(element))->GetKey();
        seen.append(text);
    }
};
