#pragma once
// Strings numbered in order of arrival, found again by exact text (the name
// table of the binary stream).

#include "CAppTools.h"
#include "KORVO_Kel_export.h"

#include <QHash>
#include <QString>
#include <QStringList>

class KORVO_KEL_EXPORT CAppTools::MapStringToIndex
{
public:
    MapStringToIndex() = default;
    virtual ~MapStringToIndex() = default;

    // The string's index; an unknown one gives 0xFFFFFFFF, or with add set
    // is appended and gets the next index.
    quint32 GetIndex(const QString& text, int add);
    // An index beyond the array raises an int.
    const QString& GetString(quint32 index) const;
    quint32 GetCount() const { return static_cast<quint32>(m_strings.size()); }
    void RemoveAll();

private:
    QStringList m_strings;
    QHash<QString, quint32> m_index;
};
