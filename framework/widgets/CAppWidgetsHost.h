#pragma once
// The graphical host's answers to the framework core: the modifier keys as
// Qt reads them, the wait cursor, and an image list whose pictures come from
// the icon table. The console sets it at start.

#include "CAppHostInterface.h"
#include "CAppImageList.h"
#include "KORVO_Kel_export.h"

#include <QIcon>

class KORVO_KEL_EXPORT CAppWidgetsImageList : public CAppImageList
{
public:
    CAppWidgetsImageList();
    ~CAppWidgetsImageList() override;

    // The picture of the image at the index: the icon table's for a
    // resource number, the file's for a file; null past the end or when
    // the table has none.
    virtual QIcon GetQIcon(int index) const;
};

class KORVO_KEL_EXPORT CAppWidgetsHost : public CAppHostInterface
{
public:
    CAppWidgetsHost();
    virtual ~CAppWidgetsHost();
    CAppWidgetsHost(const CAppWidgetsHost&) = delete;
    CAppWidgetsHost& operator=(const CAppWidgetsHost&) = delete;

    // Either SHIFT (or CONTROL) key: Qt does not tell left from right.
    bool IsKeyDown(Key key) override;
    // The sheet's window, modal over the modal window there is (a sheet
    // window opened from a sheet window cascades).
    int RunSheet(CAppSheet& sheet) override;
    CAppImageList* CreateImageList() override;
    void SetWaitCursor(bool on) override;
};
