#pragma once
// A variant entry of an EDS file: an assembly member whose meaning depends on
// the value of a selector (a parameter or an assembly, with an optional start
// bit and bit count), with the table of selection values and the member
// reference each value selects.

#include "CAppParam.h"

#include <QList>
#include <QStringList>

class CUserParamVariant : public CAppParam
{
    KEL_DECLARE_DYNCREATE(CUserParamVariant)

public:
    static constexpr int kNoSwitchSelector = 11401;
    static constexpr int kNoSelectionEntry = 11402;
    static constexpr int kTwoEntriesRequired = 11123;

    CUserParamVariant();
    explicit CUserParamVariant(const QString& name);
    ~CUserParamVariant() override;

    // Reads the entry's tokens (keyword, number, "=", fields). 1, or 0 with
    // the error id (the number parser's or one of the three above).
    int LoadFromEds(const QStringList& tokens, int& errorId);

    // reference, reference:start or reference:start:count.
    QString GetSwitch() const { return m_strSwitch; }
    const QStringList& GetSelectionEntries() const { return m_strSelectionEntry; }
    const QList<quint32>& GetSelectionValues() const { return m_dwSelectionValueArray; }

    void Serialize(CAppRecord* record) override;

private:
    friend class CAppDynamic;
    friend class CAppResources;
    static void _ResourcesInit(CAppResources* resources);
    void Reset();

    QString m_strSwitch;
    QStringList m_strSelectionEntry;
    QList<quint32> m_dwSelectionValueArray;
};
