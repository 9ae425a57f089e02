#pragma once
// The image list of the graphical host: its pictures come from the icon
// table for resource numbers, from the files for the others.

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
