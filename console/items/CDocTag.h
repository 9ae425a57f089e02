#pragma once
// The item document: the base of a channel document. It knows its board and
// channel, owns the item interface and points at the two item lists.

#include <QObject>

#include <memory>

class CInterfaceTag;
class CListViewTag;

class CDocTag : public QObject
{
    Q_OBJECT

public:
    CDocTag(int board, int channel);
    ~CDocTag() override;

    void SetItemViews(CListViewTag* lower, CListViewTag* upper);
    CListViewTag* GetInputView() const { return m_pUpper; }
    CListViewTag* GetOutputView() const { return m_pLower; }
    CInterfaceTag* GetInterfaceTag() const { return m_pItems.get(); }
    void SetItemsModified() { m_bItemsModified = 1; }
    // The document's own modified flag.
    virtual bool IsModified() const { return m_bModified; }
    void SetModifiedFlag(bool modified) { m_bModified = modified; }

    int GetBoard() const { return m_nBoard; }
    int GetChannel() const { return m_nChannel; }

protected:
    int m_nBoard;
    int m_nChannel;
    std::unique_ptr<CInterfaceTag> m_pItems;
    CListViewTag* m_pLower = nullptr;
    CListViewTag* m_pUpper = nullptr;
    quint32 m_bItemsModified = 0;
    bool m_bModified = false;
};
