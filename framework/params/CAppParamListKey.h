#pragma once
// An ordered list of strings held as a parameter: the format lists of the
// profiles ("SYS_FORMAT_VALUE"), key lists and filters. Its strings can be
// used as patterns that a text is matched against.

#include "CAppParam.h"
#include "CAppStringList.h"
#include "KORVO_Kel_export.h"

class KORVO_KEL_EXPORT CAppParamListKey : public CAppParam
{
    KEL_DECLARE_DYNCREATE(CAppParamListKey)

public:
    CAppParamListKey();
    explicit CAppParamListKey(const QString& name);
    ~CAppParamListKey() override;

    unsigned GetCount() const { return static_cast<unsigned>(m_List.GetCount()); }
    CAppStringPosition GetStartPosition() const { return m_List.GetHeadPosition(); }
    CAppStringPosition GetEndPosition() const { return m_List.GetTailPosition(); }
    // The string at the position, moving the position on (or back); a null
    // position raises.
    QString GetNext(CAppStringPosition& position) const;
    QString GetPrevious(CAppStringPosition& position) const;
    QString GetAt(CAppStringPosition position) const;
    // The index-th string; an index with no string raises.
    QString GetAt(unsigned index) const;

    // After the position, or at the end for null.
    CAppStringPosition InsertAfter(const QString& text, CAppStringPosition after);
    // Before the position, or at the start for null.
    CAppStringPosition InsertBefore(const QString& text, CAppStringPosition before);
    int RemoveAt(CAppStringPosition position);
    void RemoveAll() { m_List.RemoveAll(); }

    // 1 when a string of the list, read as a pattern ("*" the rest, "?" one
    // character, other characters themselves), matches the upper-cased text.
    int Find(const QString& text) const;

    void Serialize(CAppRecord* record) override;

protected:
    void _Check() override;

private:
    friend class CAppDynamic;
    friend class CAppResources;
    static void _ResourcesInit(CAppResources* resources);

    CAppStringList m_List;
};
