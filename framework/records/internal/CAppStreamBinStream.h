#pragma once
// What the writing and the reading side of the binary stream share: the
// byte stream they work on and the name table of the file.

#include "CAppStreamBin.h"
#include "CAppToolsMapStringToIndex.h"

#include <QString>

class CAppStreamBin::Stream
{
public:
    explicit Stream(CAppToolsBin::Stream* buffer);
    virtual ~Stream();
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;

    CAppToolsBin::Stream* GetBuffer() const { return m_pBuffer; }
    // The string's index, the string being added when it is new.
    quint32 SetName(const QString& name);
    // The names of the reserved ids, else the table's string; an index
    // outside the table raises "Bad data index".
    QString GetName(quint32 id) const;
    quint32 GetNameCount() const { return m_names.GetCount(); }

protected:
    CAppTools::MapStringToIndex& Names() { return m_names; }

private:
    CAppToolsBin::Stream* m_pBuffer;
    CAppTools::MapStringToIndex m_names;
};
