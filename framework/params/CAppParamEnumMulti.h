#pragma once
// A choice of several entries: each entry pairs a 32-bit value and a text
// with a current and a default count (an entry whose count is not 0 is
// chosen).

#include "CAppParam.h"
#include "KORVO_Kel_export.h"

#include <QList>
#include <QStringList>

class KORVO_KEL_EXPORT CAppParamEnumMulti : public CAppParam
{
    KEL_DECLARE_DYNCREATE(CAppParamEnumMulti)

public:
    // What GetIndex answers for a value that no entry has.
    static constexpr unsigned kNoEntry = 0xFFFFu;

    CAppParamEnumMulti();
    explicit CAppParamEnumMulti(const QString& name);
    ~CAppParamEnumMulti() override;

    // Appends an entry; an empty text becomes the value written with "%d".
    void AddEntry(quint32 defaultCount, quint32 currentCount, quint32 value, const QString& text);
    unsigned GetCount() const { return static_cast<unsigned>(m_Value.size()); }
    // All four arrays get n elements.
    void SetSize(unsigned count);
    // An index past the entries is reported and leaves the outputs alone; a
    // count array too short gives 0, a text array too short raises.
    void GetEntry(unsigned index, quint32& defaultCount, quint32& currentCount, quint32& value,
                  QString& text);
    // The first entry with the value, or kNoEntry.
    unsigned GetIndex(quint32 value) const;

    // Counts by entry index; an index past the entries is reported (and
    // the getters give 0).
    quint32 GetNumber(unsigned index);
    void SetNumber(unsigned index, quint32 count);
    quint32 GetDefaultValue(unsigned index);
    void SetDefaultValue(unsigned index, quint32 count);
    unsigned GetDefaultSizeValue() const { return static_cast<unsigned>(m_Default.size()); }

    using CAppParam::GetData;
    using CAppParam::SetData;
    // Only an array of the same count is taken; another is reported.
    void SetData(const QList<quint32>& values);
    void SetData(const QStringList& texts);
    // One value or one text by index; an index past that array is reported.
    void SetData(quint32 value, unsigned index);
    void SetData(const QString& text, unsigned index);
    void GetData(QList<quint32>& values) const { values = m_Value; }
    void GetData(QStringList& texts) const { texts = m_Comment; }

    void Serialize(CAppRecord* record) override;

    using CAppParam::GetVariant;
    using CAppParam::SetVariant;
    // The entry's current count (unsigned 32-bit); a bad index is reported
    // and gives a signed 0.
    CAppVariant GetVariant(unsigned index) override;
    void SetVariant(const CAppVariant& value, unsigned index) override;

protected:
    int _GetFmtValue(QString& text, CAppResources* resources) override;
    void _Check() override;

private:
    friend class CAppDynamic;
    friend class CAppResources;
    static void _ResourcesInit(CAppResources* resources);

    // False, after reporting it, for an index past the entries.
    bool IsEntry(unsigned index);
    static void SetCount(QList<quint32>& counts, unsigned index, quint32 count, unsigned entryCount);

    QList<quint32> m_Current;
    QList<quint32> m_Default;
    QList<quint32> m_Value;
    QStringList m_Comment;
};
