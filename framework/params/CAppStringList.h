#pragma once
// An ordered list of strings whose places stay valid while other strings are
// inserted or removed, so that callers can walk and edit it by position.

#include "CAppKeyToPtr.h"

#include <QString>
#include <QStringList>

// A place in a string list; null before the start and past the end.
using CAppStringPosition = CAppKeyNode*;

class CAppStringList
{
public:
    CAppStringList() = default;
    CAppStringList(const CAppStringList& other) { *this = other; }
    CAppStringList& operator=(const CAppStringList& other)
    {
        if (this != &other) {
            m_strings.Clear();
            for (CAppStringPosition node = other.m_strings.Head(); node; node = node->next.get())
                m_strings.InsertAfter(node->key, nullptr);
        }
        return *this;
    }

    int GetCount() const { return m_strings.Count(); }
    bool IsEmpty() const { return m_strings.Count() == 0; }
    CAppStringPosition GetHeadPosition() const { return m_strings.Head(); }
    CAppStringPosition GetTailPosition() const { return m_strings.Tail(); }
    static CAppStringPosition Next(CAppStringPosition position) { return position->next.get(); }
    static CAppStringPosition Previous(CAppStringPosition position) { return position->previous; }

    // After the position, or at the end for null.
    CAppStringPosition InsertAfter(const QString& text, CAppStringPosition after)
    {
        return m_strings.InsertAfter(text, after);
    }
    // Before the position, or at the start for null.
    CAppStringPosition InsertBefore(const QString& text, CAppStringPosition before)
    {
        return m_strings.InsertBefore(text, before);
    }
    CAppStringPosition AddTail(const QString& text) { return m_strings.InsertAfter(text, nullptr); }
    void RemoveAt(CAppStringPosition position) { m_strings.Remove(position); }
    void RemoveAll() { m_strings.Clear(); }

    // The position of the index-th string, or null.
    CAppStringPosition FindIndex(int index) const
    {
        if (index < 0 || index >= m_strings.Count())
            return nullptr;
        CAppStringPosition node = m_strings.Head();
        while (index-- > 0)
            node = node->next.get();
        return node;
    }

    QStringList ToStringList() const
    {
        QStringList strings;
        for (CAppStringPosition node = m_strings.Head(); node; node = node->next.get())
            strings.append(node->key);
        return strings;
    }

private:
    detail::KeyList m_strings;
};
