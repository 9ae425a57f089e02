#include "CAppWidgetsHost.h"

#include "CAppIconTable.h"
#include "CAppSheetDialog.h"

#include <QApplication>

CAppWidgetsImageList::CAppWidgetsImageList() = default;

CAppWidgetsImageList::~CAppWidgetsImageList() = default;

QIcon CAppWidgetsImageList::GetQIcon(int index) const
{
    const CAppIcon icon = GetIcon(index);
    if (icon.IsNull())
        return QIcon();
    return icon.m_strFile.isEmpty() ? kel::widgets::FindIcon(icon.m_nResource) : QIcon(icon.m_strFile);
}

CAppWidgetsHost::CAppWidgetsHost() = default;

CAppWidgetsHost::~CAppWidgetsHost() = default;

bool CAppWidgetsHost::IsKeyDown(Key key)
{
    const Qt::KeyboardModifiers held = QApplication::queryKeyboardModifiers();
    switch (key) {
    case KEY_LEFT_SHIFT:
        return held.testFlag(Qt::ShiftModifier);
    case KEY_LEFT_CONTROL:
        return held.testFlag(Qt::ControlModifier);
    }
    return false;
}

int CAppWidgetsHost::RunSheet(CAppSheet& sheet)
{
    CAppSheetDialog window(sheet, QApplication::activeModalWidget());
    return window.Run();
}

CAppImageList* CAppWidgetsHost::CreateImageList()
{
    return new CAppWidgetsImageList;
}

void CAppWidgetsHost::SetWaitCursor(bool on)
{
    if (on)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}
