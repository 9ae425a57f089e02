#pragma once
// What the writing and the reading side of the binary stream share: the
// byte stream they work on and the name table of the file.

#include "CAppStreamBin.h"
#include "CAppToolsMapStringToIndex.h"

#include <QString>

#include <vector>

class CAppStreamBin::Stream
{
public:
    explicit Stream(CAppToolsBin::Stream* buffer);
    virtual ~Stream();
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;

    // The names the records of one kind (one class) give their members, in
    // the order they give them, each with the number it was looked up to:
    // a record of a kind already seen looks a name up again only where it
    // differs from the name given at the same place before. The names are
    // held, so a name at the same address is the same text.
    class KindNames
    {
    public:
        template <typename Lookup> qint64 Find(size_t place, const QString& name, Lookup&& lookup)
        {
            if (place < m_slots.size()) {
                Slot& slot = m_slots[place];
                if (!SameText(slot.name, name))
                    slot = Slot{name, lookup(name)};
                return slot.id;
            }
            const qint64 id = lookup(name);
            if (place == m_slots.size())
                m_slots.push_back(Slot{name, id});
            return id;
        }

    private:
        struct Slot
        {
            QString name;
            qint64 id;
        };
        static bool SameText(const QString& held, const QString& name)
        {
            return held.size() == name.size() && (held.constData() == name.constData() || held == name);
        }
        std::vector<Slot> m_slots;
    };

    CAppToolsBin::Stream* GetBuffer() const { return m_pBuffer; }
    // The string's index, the string being added when it is new.
    quint32 SetName(const QString& name);
    // The names of the reserved ids, else the table's string; an index
    // outside the table raises "Bad data index".
    const QString& GetName(quint32 id) const;
    quint32 GetNameCount() const { return m_names.GetCount(); }

protected:
    CAppTools::MapStringToIndex& Names() { return m_names; }

private:
    CAppToolsBin::Stream* m_pBuffer;
    CAppTools::MapStringToIndex m_names;
};
