/*
 * Keeps a multiple choice in four parallel arrays, where one index addresses an entry's current
 * count, default count, value and text. The length of m_Value is the entry count that IsEntry
 * tests, and the other arrays may be shorter until _Check has run. Accessors therefore read counts
 * through countAt and write them through SetCount, while _Check brings all four to one length or
 * raises.
 */
#include "CAppParamEnumMulti.h"

#include "CAppDynamic.h"
#include "CAppException.h"
#include "CAppFormat.h"
#include "CAppLog.h"
#include "CAppParamEntryData.h"
#include "CAppParamProfiles.h"
#include "CAppRecord.h"
#include "CAppTools.h"

namespace {
constexpr unsigned kBadIndexMessageText = 13684;
constexpr unsigned kArraySizeText = 57795;
constexpr unsigned kBadPointerText = 57811;
constexpr unsigned kBadIndexText = 57833;
// The chosen texts are cut beyond this length.
constexpr qsizetype kShownTextLength = 20;

// Treats a missing count as 0, which means not chosen, so a short array can be read before _Check
// has padded it.
quint32 countAt(const QList<quint32>& counts, unsigned index)
{
    return index < static_cast<unsigned>(counts.size()) ? counts.at(index) : 0;
}
} // namespace

KEL_IMPLEMENT_DYNCREATE(CAppParamEnumMulti, CAppParam)

CAppParamEnumMulti::CAppParamEnumMulti() = default;

CAppParamEnumMulti::CAppParamEnumMulti(const QString& name)
{
    SetName(name);
}

CAppParamEnumMulti::~CAppParamEnumMulti() = default;

bool CAppParamEnumMulti::IsEntry(unsigned index)
{
    if (index < GetCount())
        return true;
    CAppLog::DisplayErrorMessage(
        KelFormat(CAppTools::LoadStringW(kBadIndexMessageText), index, GetKey(), GetName()));
    return false;
}

void CAppParamEnumMulti::AddEntry(quint32 defaultCount, quint32 currentCount, quint32 value,
                                  const QString& text)
{
    // The four arrays must be equally long beforehand: each append goes to the end of its own
    // array, and unequal lengths would spread the new entry over different indexes.
    m_Default.append(defaultCount);
    m_Current.append(currentCount);
    m_Value.append(value);
    m_Comment.append(text.isEmpty() ? KelFormat(QStringLiteral("%d"), value) : text);
}

void CAppParamEnumMulti::SetSize(unsigned count)
{
    // Growing adds entries with value 0, both counts 0 and an empty text; unlike AddEntry, it does
    // not derive the text from the value. Shrinking drops the entries at the end.
    m_Current.resize(count, 0);
    m_Default.resize(count, 0);
    m_Value.resize(count, 0);
    m_Comment.resize(count);
}

void CAppParamEnumMulti::GetEntry(unsigned index, quint32& defaultCount, quint32& currentCount,
                                  quint32& value, QString& text)
{
    if (!IsEntry(index))
        return;
    // Raised before the first output is assigned, so the caller's variables are unchanged in this
    // case too.
    if (index >= static_cast<unsigned>(m_Comment.size()))
        KEL_THROW(kBadIndexText);
    defaultCount = countAt(m_Default, index);
    currentCount = countAt(m_Current, index);
    value = m_Value.at(index);
    text = m_Comment.at(index);
}

unsigned CAppParamEnumMulti::GetIndex(quint32 value) const
{
    const qsizetype index = m_Value.indexOf(value);
    return index < 0 ? kNoEntry : static_cast<unsigned>(index);
}

void CAppParamEnumMulti::SetCount(QList<quint32>& counts, unsigned index, quint32 count, unsigned entryCount)
{
    // Before the first check the counts may be fewer than the entries.
    if (index >= static_cast<unsigned>(counts.size()))
        counts.resize(entryCount, 0);
    // Callers have passed index through IsEntry, so it is below entryCount and valid after the
    // resize. With three entries and no counts, setting index 1 to 5 gives 0, 5, 0. An m_Current
    // filled this way is no longer empty, so _Check will not copy the defaults over it.
    counts[index] = count;
}

quint32 CAppParamEnumMulti::GetNumber(unsigned index)
{
    return IsEntry(index) ? countAt(m_Current, index) : 0;
}

void CAppParamEnumMulti::SetNumber(unsigned index, quint32 count)
{
    if (IsEntry(index))
        SetCount(m_Current, index, count, GetCount());
}

quint32 CAppParamEnumMulti::GetDefaultValue(unsigned index)
{
    return IsEntry(index) ? countAt(m_Default, index) : 0;
}

void CAppParamEnumMulti::SetDefaultValue(unsigned index, quint32 count)
{
    if (IsEntry(index))
        SetCount(m_Default, index, count, GetCount());
}

void CAppParamEnumMulti::SetData(const QList<quint32>& values)
{
    // Only the value array is handed over; counts and texts keep their indexes, so a chosen entry
    // stays chosen under its new value.
    kel::detail::ReplaceEntryArray(*this, m_Value, values);
}

void CAppParamEnumMulti::SetData(const QStringList& texts)
{
    kel::detail::ReplaceEntryArray(*this, m_Comment, texts);
}

void CAppParamEnumMulti::SetData(quint32 value, unsigned index)
{
    kel::detail::SetEntryElement(*this, m_Value, value, index);
}

void CAppParamEnumMulti::SetData(const QString& text, unsigned index)
{
    kel::detail::SetEntryElement(*this, m_Comment, text, index);
}

CAppVariant CAppParamEnumMulti::GetVariant(unsigned index)
{
    if (!IsEntry(index))
        return CAppVariant(qint32(0));
    return CAppVariant(countAt(m_Current, index));
}

void CAppParamEnumMulti::SetVariant(const CAppVariant& value, unsigned index)
{
    if (IsEntry(index))
        SetCount(m_Current, index, value.ToULong(), GetCount());
}

int CAppParamEnumMulti::_GetFmtValue(QString& text, CAppResources* resources)
{
    (void)resources;
    text.clear();
    // Either array may be the shorter one before _Check, and an entry without a text cannot be
    // shown.
    const unsigned count = std::min(GetCount(), static_cast<unsigned>(m_Comment.size()));
    for (unsigned index = 0; index < count; ++index) {
        if (countAt(m_Current, index) == 0)
            continue;
        // Tests the text rather than the index, because skipped entries may come before the first
        // chosen one.
        if (!text.isEmpty())
            text += QStringLiteral(", ");
        text += m_Comment.at(index);
        // With "Alarm", "Warning" and "Maintenance" chosen, the text grows from 5 to 14 to 27
        // characters and is cut to "Alarm, Warning, Main...". A text of exactly 20 characters
        // stays whole.
        if (text.size() > kShownTextLength) {
            text = text.left(kShownTextLength) + QStringLiteral("...");
            break;
        }
    }
    return 1;
}

void CAppParamEnumMulti::Serialize(CAppRecord* record)
{
    // The arrays are passed on as they are, with no comparison of their lengths; that is left to
    // _Check.
    CAppParam::Serialize(record);
    record->SetName(QStringLiteral("Current"));
    record->_Do(m_Current);
    record->SetName(QStringLiteral("Default"));
    record->_Do(m_Default);
    record->SetName(QStringLiteral("Value"));
    record->_Do(m_Value);
    record->SetName(QStringLiteral("Comment"));
    record->_Do(m_Comment);
}

void CAppParamEnumMulti::_Check()
{
    if (!CAppDynamic::GetPtrClass(CAppParamEnumMulti::GetThisClass(), this))
        KEL_THROW(kBadPointerText);
    CAppParam::_Check();

    // The first non-empty array sets the entry count. Sizes 0, 3, 3, 0 give 3 and are accepted, as
    // an empty array counts as not supplied; sizes 2, 3, 3, 3 raise. If all four are empty the
    // count stays 0 and the parameter passes.
    const qsizetype sizes[] = {m_Current.size(), m_Default.size(), m_Value.size(), m_Comment.size()};
    qsizetype count = 0;
    for (qsizetype size : sizes) {
        if (size != 0) {
            count = size;
            break;
        }
    }
    // All sizes are compared before anything is resized, so a raise leaves the arrays as they
    // were.
    for (qsizetype size : sizes) {
        if (size != 0 && size != count)
            KEL_THROW(kArraySizeText);
    }
    // Has to be read before the resize, which fills m_Current with zeros and would hide that no
    // counts were supplied.
    const bool noCurrent = m_Current.isEmpty();
    m_Current.resize(count, 0);
    m_Default.resize(count, 0);
    m_Value.resize(count, 0);
    m_Comment.resize(count);
    // Without current counts the defaults become the choice. m_Default has been padded by now, so
    // both arrays have the same length.
    if (noCurrent)
        m_Current = m_Default;
}

void CAppParamEnumMulti::_ResourcesInit(CAppResources* resources)
{
    kel::detail::CreateBuiltInProfile(resources, QStringLiteral("CAppParamEnumMulti"),
                                      QStringLiteral("Param EnumMulti"), QStringLiteral("EnumMulti"), true,
                                      kel::detail::ProfileIcons::Value);
}
