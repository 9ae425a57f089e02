/*
 * Numbers strings by keeping a list for index to text and a hash for text to index; the two must
 * change together.
 */
#include "CAppToolsMapStringToIndex.h"

#include "CAppException.h"

quint32 CAppTools::MapStringToIndex::GetIndex(const QString& text, int add)
{
    auto found = m_index.constFind(text);
    if (found != m_index.constEnd()) {
        if (found.value() >= static_cast<quint32>(m_strings.size()))
            KEL_THROW(57808);
        return found.value();
    }
    if (!add)
        return 0xFFFFFFFFu;
    // The size before the append is the new index, so the first string gets 0.
    const quint32 index = static_cast<quint32>(m_strings.size());
    m_strings.append(text);
    m_index.insert(text, index);
    return index;
}

const QString& CAppTools::MapStringToIndex::GetString(quint32 index) const
{
    if (index >= static_cast<quint32>(m_strings.size()))
        throw 0;
    return m_strings.at(index);
}

void CAppTools::MapStringToIndex::RemoveAll()
{
    m_strings.clear();
    m_index.clear();
}
