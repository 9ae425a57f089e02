/*
 * Maps names to numbers without regard to case, because storing and looking up both convert the
 * name to upper case first.
 */
#include "CAppToolsMapStringToRef.h"

#include "CAppException.h"

void CAppTools::MapStringToRef::SetRef(const QString& name, quint32 number)
{
    const QString key = name.toUpper();
    if (m_refs.contains(key))
        KEL_THROW(57809);
    m_refs.insert(key, number);
}

bool CAppTools::MapStringToRef::GetRef(const QString& name, quint32& number) const
{
    auto found = m_refs.constFind(name.toUpper());
    // On a miss, number keeps its old value.
    if (found == m_refs.constEnd())
        return false;
    number = found.value();
    return true;
}
