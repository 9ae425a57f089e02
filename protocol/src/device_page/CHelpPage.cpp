#include "CHelpPage.h"

#include "CNextPrevSheet.h"

#include "CAppPageBuilders.h"

#include <QCloseEvent>
#include <QMetaObject>

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

CHelpPage::CHelpPage() = default;

CHelpPage::CHelpPage(unsigned dialogId) : m_nDialogId(dialogId)
{
    setObjectName(QString::number(dialogId));
}

CHelpPage::~CHelpPage() = default;

QString CHelpPage::GetPageClassName() const
{
    const char* mangled = typeid(*this).name();
    int status = 0;
    const std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                      std::free);
    return QString::fromLatin1(status == 0 && name ? name.get() : mangled);
}

CNextPrevSheet* CHelpPage::GetSheet() const
{
    for (QWidget* parent = parentWidget(); parent; parent = parent->parentWidget())
        if (auto* sheet = dynamic_cast<CNextPrevSheet*>(parent))
            return sheet;
    return nullptr;
}

int CHelpPage::InitOnce()
{
    if (m_bInitialised)
        return 1;
    m_bInitialised = 1;
    if (m_nDialogId != 0)
        kel::widgets::BuildPage(m_nDialogId, this);
    const int result = OnInitDialog();
    fitBuiltItems();
    return result;
}

void CHelpPage::fitBuiltItems()
{
    // The templates place their items without a layout: a page whose
    // template gave it no size takes at least the room its items cover, so
    // that its sheet shows them whole.
    const QList<QWidget*> items = findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    if (minimumSize().isNull()) {
        QRect covered;
        for (const QWidget* item : items)
            covered |= item->geometry();
        if (!covered.isEmpty())
            setMinimumSize(covered.right() + kItemMargin, covered.bottom() + kItemMargin);
    }
    // A page first shown by its tab is built while it is visible: items
    // made then stay hidden unless shown, as Qt shows a parent's children
    // only when the parent itself is shown. Items the template hid stay
    // hidden.
    if (!isVisible())
        return;
    for (QWidget* item : items)
        if (!item->testAttribute(Qt::WA_WState_ExplicitShowHide))
            item->show();
}

int CHelpPage::OnInitDialog()
{
    return 1;
}

int CHelpPage::OnSetActive()
{
    return 1;
}

int CHelpPage::OnKillActive()
{
    return 1;
}

int CHelpPage::UpdateData(int)
{
    return 1;
}

void CHelpPage::StopRunningWork() {}

void CHelpPage::closeEvent(QCloseEvent* event)
{
    // The page stays; its sheet closes, as Cancel.
    event->ignore();
    if (CNextPrevSheet* sheet = GetSheet())
        QMetaObject::invokeMethod(sheet, &QWidget::close, Qt::QueuedConnection);
}
