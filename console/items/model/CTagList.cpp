// The list of item value objects.

#include "CTagList.h"

#include "CTag.h"

namespace {

// Merges what the selected items' value objects report into one set of page texts and flags, and
// checks one set of typed values against them. Add builds and stores the objects; the other
// methods walk them in insertion order, and the front object plays a special part: it seeds the
// merged values, supplies the format list and makes the first check of typed texts. An empty list
// passes both checks.
constexpr size_t kAllocationBlock = 10;

// An emptied text stays empty: a later non-empty text differs from it and clears it again, so one
// pass over the objects is enough.
void KeepCommon(QString& common, const QString& text)
{
    if (common != text)
        common.clear();
}

// The value 2 marks disagreement and sticks: flags 1, 0, 0 give 1, then 2, then 2.
void KeepCommon(int& common, int flag)
{
    if (common != flag)
        common = 2;
}

} // namespace

CTagList::CTagList()
{
    m_tags.reserve(kAllocationBlock);
}

// Defined here because destroying the unique_ptr elements needs the complete CTag, which the
// header merely forward-declares.
CTagList::~CTagList() = default;

CTag* CTagList::Add(st_tag* item)
{
    CTag* value = CreateItemValue(item);
    if (value)
        m_tags.emplace_back(value);
    // The list keeps ownership; the pointer stays valid while the list lives, since vector growth
    // moves the unique_ptr and not the object.
    return value;
}

void CTagList::GetCommonTexts(QString& deadband, QString& format, int& limits, QString& min, QString& max,
                              int& scaling, QString& scale, QString& constant) const
{
    // With no objects the output arguments keep whatever the caller put in them.
    if (m_tags.empty())
        return;
    const CTag& first = *m_tags.front();
    deadband = first.GetDeadbandText();
    format = first.GetFormatText();
    limits = first.HasLimits();
    min = first.GetMinText();
    max = first.GetMaxText();
    scaling = first.HasScaling();
    scale = first.GetScaleText();
    constant = first.GetConstantText();
    for (size_t index = 1; index < m_tags.size(); ++index) {
        const CTag& other = *m_tags[index];
        KeepCommon(deadband, other.GetDeadbandText());
        KeepCommon(format, other.GetFormatText());
        KeepCommon(limits, other.HasLimits());
        KeepCommon(min, other.GetMinText());
        KeepCommon(max, other.GetMaxText());
        KeepCommon(scaling, other.HasScaling());
        KeepCommon(scale, other.GetScaleText());
        KeepCommon(constant, other.GetConstantText());
    }
}

void CTagList::GetFormats(int* list, int& count) const
{
    if (m_tags.empty()) {
        count = 0;
        return;
    }
    m_tags.front()->GetFormats(list, count);
}

bool CTagList::CheckLimits(const QString& low, int lowId, const QString& high, int highId, int format,
                           QString& message, int& fieldId) const
{
    if (m_tags.empty())
        return true;
    if (!m_tags.front()->CheckLimitValues(low, lowId, high, highId, format, message, fieldId))
        return false;
    // The front object is checked here too, because this pass calls a different check. The first
    // refusal ends the loop, so the message comes from the earliest refusing item.
    for (const auto& tag : m_tags) {
        int field = lowId;
        if (!tag->CheckLimitsForItem(low, lowId, high, highId, format, message, field)) {
            fieldId = lowId;
            return false;
        }
    }
    return true;
}

bool CTagList::CheckScaling(const QString& scale, int scaleId, const QString& constant, int constantId,
                            int format, QString& message, int& fieldId) const
{
    if (m_tags.empty())
        return true;
    if (!m_tags.front()->CheckScalingValues(scale, scaleId, constant, constantId, format, message, fieldId))
        return false;
    for (const auto& tag : m_tags)
        if (!tag->CheckScalingForItem(scale, constant, format, message)) {
            fieldId = scaleId;
            return false;
        }
    return true;
}
