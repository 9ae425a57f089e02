/*
 * Keeps a single choice as an index into parallel arrays of values and texts, and translates
 * between index and value at its interface. SetVariant looks the value up; one that no entry has
 * is reported and held in m_unmatchedValue, which GetVariant prefers over the index. _Check later
 * retries that value against the entries, raises if it still fits none, and otherwise leaves the
 * current and default indexes pointing at real entries. Several methods tolerate missing texts,
 * since those may be filled in only by _Check.
 */
#include "CAppParamEnumSingle.h"

#include "CAppDynamic.h"
#include "CAppException.h"
#include "CAppFormat.h"
#include "CAppLog.h"
#include "CAppParamEntryData.h"
#include "CAppParamProfiles.h"
#include "CAppRecord.h"
#include "CAppTools.h"

namespace {
constexpr unsigned kDefaultNotInEnumText = 13676;
constexpr unsigned kValueNotInEnumText = 13677;
constexpr unsigned kTextIndexText = 13678;
constexpr unsigned kNoEntryText = 13679;
constexpr unsigned kBadPointerText = 57811;
constexpr unsigned kArraySizeText = 57850;

QString valueText(quint32 value)
{
    return KelFormat(QStringLiteral("%d"), value);
}
} // namespace

KEL_IMPLEMENT_DYNCREATE(CAppParamEnumSingle, CAppParam)

CAppParamEnumSingle::CAppParamEnumSingle() = default;

CAppParamEnumSingle::CAppParamEnumSingle(const QString& name)
{
    SetName(name);
}

CAppParamEnumSingle::~CAppParamEnumSingle() = default;

// The arguments go in the order index, key, name, which the placeholders of the loaded text have
// to follow.
void CAppParamEnumSingle::ShowIndexMessage(unsigned textId, unsigned index)
{
    CAppLog::DisplayErrorMessage(KelFormat(CAppTools::LoadStringW(textId), index, GetKey(), GetName()));
}

void CAppParamEnumSingle::ShowValueMessage(unsigned textId, quint32 value)
{
    CAppLog::DisplayErrorMessage(KelFormat(CAppTools::LoadStringW(textId), value, GetKey(), GetName()));
}

void CAppParamEnumSingle::AddEntry(quint32 value, const QString& text)
{
    m_Value.append(value);
    m_Comment.append(text.isEmpty() ? valueText(value) : text);
}

void CAppParamEnumSingle::SetSize(unsigned count)
{
    // New entries get the value 0 and an empty text. The current and default indexes are not
    // adjusted, so after shrinking they may lie past the end until _Check corrects them.
    m_Value.resize(count, 0);
    m_Comment.resize(count);
}

unsigned CAppParamEnumSingle::FindIndex(quint32 value) const
{
    // Finds the first match, so among entries with equal values the later ones are never selected
    // by value.
    const qsizetype index = m_Value.indexOf(value);
    return index < 0 ? kNoEntry : static_cast<unsigned>(index);
}

void CAppParamEnumSingle::GetEntry(unsigned index, quint32& value, QString& text)
{
    if (index >= GetCount()) {
        ShowIndexMessage(kNoEntryText, index);
        return;
    }
    value = m_Value.at(index);
    // Before the first check an entry may have no text yet.
    text =
        ShownText(index < static_cast<unsigned>(m_Comment.size()) ? m_Comment.at(index) : valueText(value));
}

quint32 CAppParamEnumSingle::GetDefaultValue() const
{
    // A default index past the entries gives 0, which a caller cannot tell from an entry whose
    // value is 0.
    return m_dwDefault < GetCount() ? m_Value.at(m_dwDefault) : 0;
}

void CAppParamEnumSingle::SetDefaultValue(quint32 value)
{
    const unsigned index = FindIndex(value);
    if (index != kNoEntry) {
        m_dwDefault = index;
        return;
    }
    ShowValueMessage(kDefaultNotInEnumText, value);
    // After an unknown value the first entry becomes the default; the previous default is not
    // kept.
    m_dwDefault = GetCount() ? 0 : kNoEntry;
}

void CAppParamEnumSingle::SetEntryText(unsigned index, const QString& text)
{
    if (index >= GetCount()) {
        CAppLog::DisplayErrorMessage(
            KelFormat(CAppTools::LoadStringW(kTextIndexText), text, index, GetKey(), GetName()));
        return;
    }
    // Entries without a text yet get the text of their value first, as
    // the check would give them.
    for (qsizetype missing = m_Comment.size(); missing < m_Value.size(); ++missing)
        m_Comment.append(valueText(m_Value.at(missing)));
    // The filling loop has made m_Comment at least as long as m_Value, so index is valid. With
    // values 4 and 9 and no texts, setting index 1 to "Run" gives "4", "Run". A lone text would
    // fail in _Check, which accepts no texts or one for each value.
    m_Comment[index] = text;
}

void CAppParamEnumSingle::SetData(quint32 value, unsigned index)
{
    kel::detail::SetEntryElement(*this, m_Value, value, index);
}

void CAppParamEnumSingle::SetData(const QString& text, unsigned index)
{
    kel::detail::SetEntryElement(*this, m_Comment, text, index);
}

void CAppParamEnumSingle::SetData(const QList<quint32>& values)
{
    kel::detail::ReplaceEntryArray(*this, m_Value, values);
}

void CAppParamEnumSingle::SetData(const QStringList& texts)
{
    kel::detail::ReplaceEntryArray(*this, m_Comment, texts);
}

CAppVariant CAppParamEnumSingle::GetVariant()
{
    // Has to come first: while an unmatched value is held, m_dwCurrent points at no entry. With
    // entries 1 and 2, setting 9 shows a message, yet 9 is still what is read back.
    if (m_unmatchedValue)
        return CAppVariant(*m_unmatchedValue);
    if (m_dwCurrent >= GetCount())
        return CAppVariant();
    return CAppVariant(m_Value.at(m_dwCurrent));
}

void CAppParamEnumSingle::SetVariant(const CAppVariant& value)
{
    const quint32 number = value.ToULong();
    const unsigned index = FindIndex(number);
    if (index != kNoEntry) {
        m_dwCurrent = index;
        // A leftover unmatched value would otherwise hide the new choice from GetVariant.
        m_unmatchedValue.reset();
        return;
    }
    ShowValueMessage(kValueNotInEnumText, number);
    m_dwCurrent = kNoEntry;
    // An empty enumeration holds no value at all.
    if (GetCount())
        m_unmatchedValue = number;
    else
        m_unmatchedValue.reset();
}

void CAppParamEnumSingle::LoadDefault(int save)
{
    if (save) {
        // Copies the index, not the value, so the default follows its entry if that entry's value
        // is later replaced.
        m_dwDefault = m_dwCurrent;
        return;
    }
    m_dwCurrent = m_dwDefault;
    // Needed for the restored index to count, as GetVariant answers a held unmatched value first.
    m_unmatchedValue.reset();
}

void CAppParamEnumSingle::DataSerialize(CAppDataRecord* record)
{
    DataSerializeValue(record);
}

int CAppParamEnumSingle::_GetFmtValue(QString& text, CAppResources* resources)
{
    (void)resources;
    if (m_dwCurrent < static_cast<unsigned>(m_Comment.size()))
        text = ShownText(m_Comment.at(m_dwCurrent));
    else
        text = QStringLiteral("???");
    return 1;
}

QString CAppParamEnumSingle::_GetUnit(CAppResources* resources)
{
    (void)resources;
    return m_strUnit;
}

void CAppParamEnumSingle::Serialize(CAppRecord* record)
{
    CAppParam::Serialize(record);
    record->SetName(QStringLiteral("Current"));
    // Current and Default are recorded as indexes, so they have meaning only together with the
    // order of the Value array. An unmatched value is not among the recorded members.
    record->_Do(m_dwCurrent);
    record->SetName(QStringLiteral("Default"));
    record->_Do(m_dwDefault);
    record->SetName(QStringLiteral("Value"));
    record->_Do(m_Value);
    record->SetName(QStringLiteral("Comment"));
    record->_Do(m_Comment);
    record->SetName(QStringLiteral("BitSize"));
    record->_Do(m_dwBitSize);
    record->SetName(QStringLiteral("Unit"));
    record->_Do(m_strUnit);
    // A loaded choice replaces whatever value was held.
    if (record->IsModeLoad())
        m_unmatchedValue.reset();
}

void CAppParamEnumSingle::_Check()
{
    if (!CAppDynamic::GetPtrClass(CAppParamEnumSingle::GetThisClass(), this))
        KEL_THROW(kBadPointerText);
    CAppParam::_Check();

    // Having no texts at all is allowed, and each value then supplies its own; a partial list
    // raises, because it could not be matched to entries.
    if (m_Comment.isEmpty()) {
        for (quint32 value : std::as_const(m_Value))
            m_Comment.append(valueText(value));
    } else if (m_Comment.size() != m_Value.size()) {
        KEL_THROW(kArraySizeText);
    }

    const unsigned count = GetCount();
    if (count == 0) {
        quint32 value = 0;
        QString text;
        // Called for its message alone: index 0 does not exist here, so GetEntry reports it and
        // leaves the two locals unused. An empty enumeration is thus reported but does not raise.
        GetEntry(0, value, text);
        return;
    }
    if (m_unmatchedValue) {
        // The entries may have changed since the value was set.
        const unsigned index = FindIndex(*m_unmatchedValue);
        // What SetVariant only reported becomes a raise here, unless the entries have since gained
        // the value.
        if (index == kNoEntry)
            KEL_THROW(kValueNotInEnumText, *m_unmatchedValue, GetKey(), GetName());
        m_dwCurrent = index;
        m_unmatchedValue.reset();
    }

    // An index past the end falls back to the default, then to the first entry. For values 10, 20,
    // 30 with current 9 and default 1, the choice becomes index 1, value 20.
    const unsigned current = m_dwCurrent < count ? m_dwCurrent : (m_dwDefault < count ? m_dwDefault : 0);
    // A bad default takes over the index just settled for the current choice, which is in range by
    // then.
    const unsigned fallback = m_dwDefault < count ? m_dwDefault : current;
    // Going through the value moves a duplicate to its first entry: with values 5, 7, 5 and
    // current index 2, the index becomes 0. Both values come from m_Value, so the lookups succeed
    // and show no message.
    SetVariant(CAppVariant(m_Value.at(current)));
    SetDefaultValue(m_Value.at(fallback));
}

void CAppParamEnumSingle::_ResourcesInit(CAppResources* resources)
{
    kel::detail::CreateBuiltInProfile(resources, QStringLiteral("CAppParamEnumSingle"),
                                      QStringLiteral("Param EnumSingle"), QStringLiteral("EnumSingle"), true,
                                      kel::detail::ProfileIcons::Value);
}
