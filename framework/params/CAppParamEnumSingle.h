#pragma once
// A choice of one entry among entries that pair a 32-bit value with a text;
// the current and default choices are entry indexes.

#include "CAppParam.h"
#include "KORVO_Kel_export.h"

#include <QList>
#include <QStringList>

#include <optional>

class KORVO_KEL_EXPORT CAppParamEnumSingle : public CAppParam
{
    KEL_DECLARE_DYNCREATE(CAppParamEnumSingle)

public:
    // The index that designates no entry.
    static constexpr quint32 kNoEntry = 0xFFFFFFFFu;

    CAppParamEnumSingle();
    explicit CAppParamEnumSingle(const QString& name);
    ~CAppParamEnumSingle() override;

    // Appends an entry; an empty text becomes the value written with "%d".
    void AddEntry(quint32 value, const QString& text);
    unsigned GetCount() const { return static_cast<unsigned>(m_Value.size()); }
    // Both arrays get n elements (new ones 0 and empty).
    void SetSize(unsigned count);
    // The first entry with the value, or kNoEntry.
    unsigned FindIndex(quint32 value) const;
    // An index past the entries is reported and leaves the outputs alone.
    void GetEntry(unsigned index, quint32& value, QString& text);
    unsigned GetCurrentIndex() const { return m_dwCurrent; }
    unsigned GetDefaultIndex() const { return m_dwDefault; }

    // The default entry's value, or 0 when there is none.
    quint32 GetDefaultValue() const;
    // Makes the first entry with the value the default; a value that no
    // entry has is reported and entry 0 becomes the default.
    void SetDefaultValue(quint32 value);
    // An index past the entries is reported.
    void SetEntryText(unsigned index, const QString& text);

    using CAppParam::GetData;
    using CAppParam::SetData;
    // One value or one text by index; an index past that array is reported.
    void SetData(quint32 value, unsigned index);
    void SetData(const QString& text, unsigned index);
    void GetData(QList<quint32>& values) const { values = m_Value; }
    void GetData(QStringList& texts) const { texts = m_Comment; }
    // Only an array of the same count is taken; another is reported.
    void SetData(const QList<quint32>& values);
    void SetData(const QStringList& texts);

    void SetUnit(const QString& unit) { m_strUnit = unit; }
    void SetBitSize(unsigned bitSize) override { m_dwBitSize = bitSize; }
    unsigned GetBitSize() override { return m_dwBitSize; }
    void DataSerialize(CAppDataRecord* record) override;
    void Serialize(CAppRecord* record) override;

    using CAppParam::GetVariant;
    using CAppParam::SetVariant;
    // The current entry's value (unsigned 32-bit); empty when none is
    // chosen, unless a value that no entry has is being held.
    CAppVariant GetVariant() override;
    // Chooses the first entry with the value. A value that no entry has is
    // reported and held as it is (the choice is then none), so that it is
    // neither lost nor replaced by another entry; the check refuses it
    // until an entry is chosen.
    void SetVariant(const CAppVariant& value) override;
    // Non-zero: the current entry becomes the default; 0: back to it.
    void LoadDefault(int save) override;

    // Whether a value that no entry has is held, and which.
    bool HasUnmatchedValue() const { return m_unmatchedValue.has_value(); }

protected:
    int _GetFmtValue(QString& text, CAppResources* resources) override;
    QString _GetUnit(CAppResources* resources) override;
    void _Check() override;

private:
    friend class CAppDynamic;
    friend class CAppResources;
    static void _ResourcesInit(CAppResources* resources);

    void ShowIndexMessage(unsigned textId, unsigned index);
    void ShowValueMessage(unsigned textId, quint32 value);

    quint32 m_dwCurrent = kNoEntry;
    quint32 m_dwDefault = kNoEntry;
    QList<quint32> m_Value;
    QStringList m_Comment;
    quint32 m_dwBitSize = 0;
    QString m_strUnit;
    // Not stored: a value set that matches no entry.
    std::optional<quint32> m_unmatchedValue;
};
