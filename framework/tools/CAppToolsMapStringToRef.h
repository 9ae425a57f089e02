#pragma once
// Upper-case names mapped to numbers (class index, type names, loader tables).

#include "CAppTools.h"
#include "KORVO_Kel_export.h"

#include <QHash>
#include <QString>

class KORVO_KEL_EXPORT CAppTools::MapStringToRef
{
public:
    MapStringToRef() = default;
    virtual ~MapStringToRef() = default;

    // A name that is already known raises "Key Error".
    void SetRef(const QString& name, quint32 number);
    bool GetRef(const QString& name, quint32& number) const;
    quint32 GetCount() const { return static_cast<quint32>(m_refs.size()); }
    void RemoveAll() { m_refs.clear(); }

private:
    QHash<QString, quint32> m_refs;
};
