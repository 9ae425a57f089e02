#pragma once
// The connection property page as the configuration's rules see it: while it
// is open it is registered here, and a rule that shows or hides fields of
// the connection has its parameter list emptied and filled again. While it
// is active it publishes its node and its tree (SetRememberedParam and
// SetRememberedTree of the entry state), whose items carry the record below
// as their item data.

class CAppParam;

// The record of an item of the page's tree, owned by the page.
struct ConnectionPageItem
{
    int nKind;
    // Kinds 1 to 4: the displayed connection; 5: the device or module.
    CAppParam* pParam;
};
// The kind of the item of one displayed connection.
inline constexpr int kConnectionPageItemKind = 4;

class CUserConnectionPage
{
public:
    virtual ~CUserConnectionPage() = default;
    // Empties the page's parameter list and fills it again from the
    // connection, with the fields' current visibility.
    virtual void RefillParamList() = 0;
};

// The open connection page, null while none is open (the page sets and
// clears it).
extern CUserConnectionPage* g_pPageConnection;

// Refills the open connection page; nothing when none is open.
void RefreshConnectionPage();
