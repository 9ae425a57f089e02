#pragma once
// The connection property page as the configuration's rules see it: while it
// is open it is registered here, and a rule that shows or hides fields of
// the connection has its parameter list emptied and filled again.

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
