#pragma once
// A page that shows every parameter of one group in the device pages'
// parameter list, edited in place by the list itself: the channel's sheet is
// made of such pages, one per channel group. The general rows of a channel
// group stand out on a colour of their own; in diagnostic mode the whole
// list is greyed and disabled.

#include "CHelpPage.h"

#include <QColor>
#include <QStringList>

class CAppParam;
class CAppResources;
class CMFCCtrlList;

class CPageSimpleList : public CHelpPage
{
public:
    static constexpr unsigned kDialogId = 20152;
    static constexpr unsigned kListId = 13605;
    // The background of the highlighted rows (red 0xD9, green 0xF6, blue
    // 0x7F) and their row style (bold, own background).
    static constexpr QRgb kHighlightColour = 0xFFD9F67F;
    static constexpr quint32 kHighlightStyle = 33;

    CPageSimpleList();
    CPageSimpleList(CAppParam* group, CAppResources* resources);
    ~CPageSimpleList() override;

    // The group shown; a group names the page's tab after itself.
    void SetGroup(CAppParam* group);
    CAppParam* GetGroup() const { return m_pGroup; }
    int UsesTitle() const { return m_bUseTitle; }

    int OnInitDialog() override;

    // The keys whose rows stand out (compared exactly).
    static const QStringList& HighlightedKeys();

    CMFCCtrlList* GetList() const;

private:
    void StyleRows(CMFCCtrlList* list);

    CAppParam* m_pGroup = nullptr;
    CAppResources* m_pResources = nullptr;
    int m_bUseTitle = 0;
};
