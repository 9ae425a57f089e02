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
    static constexpr unsigned kNotNumericSelectorText = 11145;
    static constexpr unsigned kStartBeyondSelectorText = 11159;
    static constexpr unsigned kNoMatchingEntryText = 11164;
    static constexpr unsigned kBitsBeyondSelectorText = 11165;
    static constexpr unsigned kChooseEntryText = 11295;
    static constexpr unsigned kChooseEntryHelpText = 11296;

    CUserParamVariant();
    explicit CUserParamVariant(const QString& name);
    ~CUserParamVariant() override;

    // Reads the entry's tokens (keyword, number, "=", fields). 1, or 0 with
    // the error id (the number parser's or one of the three above).
    int LoadFromEds(const QStringList& tokens, int& errorId);

    // The selector's current value, from its start bit on and cut to its
    // bit count: 1, or 0 when there is none (reported).
    int GetSwitchValue(quint64& value, CAppParam* device, CAppParam* proxy);
    // The member reference that the selector's value selects; the entry is
    // left alone when there is none. When several entries share the value
    // the user chooses, once for as long as the candidates stay the same.
    void SelectEntry(CAppParam* device, CAppParam* proxy, QString& entry);
    // Appends the parameters of the selected entry (borrowed).
    void CollectMemberParams(QList<CAppParam*>& params, CAppParam* device, CAppParam* proxy, int& counter);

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
    // The selector's value and size in bits, from a parameter or an
    // assembly; 0 when there is none.
    int ReadSelector(const QString& reference, quint64& value, quint32& size, CAppParam* device,
                     CAppParam* proxy);
    int ChooseCandidate(const QStringList& candidates, CAppParam* device, CAppParam* proxy);
    CAppParam* FindEntryParam(const QString& entry, CAppParam* device, CAppParam* proxy);
    CAppParam* FindReferenced(const QString& groupKey, QString reference, CAppParam* device,
                              CAppParam* proxy);

    QString m_strSwitch;
    QStringList m_strSelectionEntry;
    QList<quint32> m_dwSelectionValueArray;
    // The last ambiguous selection and the user's choice (never stored).
    QStringList m_strRememberedCandidates;
    qint32 m_nRememberedChoice = -1;
};
