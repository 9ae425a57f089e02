/*
 * Keeps a table of page builders by dialog id and runs the one asked for to fill an empty page. A
 * builder typically calls AddDialogItem for each item, which picks a Qt widget for the window
 * class and names it after its control id. The items are children of the page, which deletes them.
 */
#include "CAppPageBuilders.h"

#include "CAppMaskAddrCtl.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

namespace kel::widgets {

namespace {

// The table is made at its first use, so a library can register from its static initialisers
// whatever the order of loading.
QHash<unsigned, PageBuilder>& builders()
{
    static QHash<unsigned, PageBuilder> table;
    return table;
}

QWidget* makeItem(const QString& windowClass, const QString& text, QWidget* page)
{
    if (windowClass == QLatin1String("BUTTON"))
        return new QPushButton(text, page);
    if (windowClass == QLatin1String("EDIT"))
        return new QLineEdit(text, page);
    if (windowClass == QLatin1String("STATIC"))
        return new QLabel(text, page);
    if (windowClass == QLatin1String("GROUPBOX")) {
        auto* box = new QGroupBox(text, page);
        // Goes beneath its siblings, or it could cover items made before it and take their mouse
        // clicks.
        box->lower();
        return box;
    }
    if (windowClass == QLatin1String("COMBOBOX"))
        return new QComboBox(page);
    if (windowClass == QLatin1String("SysListView32") || windowClass == QLatin1String("SysTreeView32"))
        return new QTreeWidget(page);
    if (windowClass == QLatin1String("MaskAddr16")) {
        auto* address = new CAppMaskAddrCtl;
        address->setParent(page);
        return address;
    }
    // An unknown class is no error. The text has nowhere to show and is kept as the window title.
    auto* plain = new QWidget(page);
    plain->setWindowTitle(text);
    return plain;
}

} // namespace

void RegisterPageBuilder(unsigned dialogId, const PageBuilder& builder)
{
    builders().insert(dialogId, builder);
}

// A library must call this before it unloads, since the stored function would point into its code.
// An unknown id does nothing.
void UnregisterPageBuilder(unsigned dialogId)
{
    builders().remove(dialogId);
}

bool BuildPage(unsigned dialogId, QWidget* page)
{
    const auto found = builders().constFind(dialogId);
    if (found == builders().constEnd() || !page)
        return false;
    // Runs straight from the table's entry, so a builder must not register or unregister builders
    // while it works.
    found.value()(page);
    return true;
}

QWidget* AddDialogItem(QWidget* page, unsigned controlId, const QString& windowClass, const QRect& place,
                       const QString& text)
{
    QWidget* item = makeItem(windowClass, text, page);
    // The id is written in decimal: 1001 gives the name "1001".
    if (controlId)
        item->setObjectName(QString::number(controlId));
    item->setGeometry(place);
    // Comes last, when the address control has its parent, name and place.
    if (auto* address = dynamic_cast<CAppMaskAddrCtl*>(item))
        address->PreSubclassWindow();
    return item;
}

} // namespace kel::widgets
