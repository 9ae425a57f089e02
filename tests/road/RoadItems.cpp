// The road's item step.

#include "RoadItems.h"

#include "CChildFrameChan.h"
#include "CItemAddPage.h"
#include "CItemAddProp.h"
#include "CListViewTag.h"
#include "KorvoProtocol.h"
#include "RoadConsole.h"
#include "TreeCtrlControl.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

namespace korvo::road {

QTreeWidgetItem* FirstModuleNode(RoadConsole& road)
{
    QTreeWidget* tree = road.ChannelTree();
    if (!tree)
        return nullptr;
    QTreeWidgetItemIterator item(tree);
    for (; *item; ++item)
        if (TreeCtrlControl::NodeTypeOf(*item) == kTreeNodeModule)
            return *item;
    return nullptr;
}

QString DeclareBitItem(RoadConsole& road, QTreeWidgetItem* module)
{
    ClickItem(road.ChannelTree(), module);
    CChannelPane* pane = road.ChannelWindow();
    if (!pane)
        return {};
    CListViewTag* list = pane->GetUpperList();
    QString name;
    // The declaration sheet: the first bit of the first page selected,
    // Define, the proposed name taken, OK.
    road.AnswerDialog([&road, &name](QDialog& dialog) {
        // The cast is unchecked: it relies on the Insert key below opening the declaration sheet
        // and no other dialog first.
        auto& sheet = static_cast<CItemAddProp&>(dialog);
        CItemAddPage* page = sheet.GetPage(0);
        QTreeWidget* rows = page->GetList();
        QTest::mouseClick(rows->viewport(), Qt::LeftButton, Qt::NoModifier,
                          rows->visualItemRect(rows->topLevelItem(0)).center());
        // Queued from inside the sheet's answer, because the name dialog opens only with the
        // Define click below. The proposed name is read before its button closes the dialog.
        road.AnswerDialog([&name](QDialog& names) {
            name = names.findChild<QLineEdit*>(QStringLiteral("1006"))->text();
            names.findChild<QPushButton*>(QStringLiteral("1007"))->click();
        });
        QTest::mouseClick(page->GetDefineButton(), Qt::LeftButton);
        // OK comes after Define, once the name dialog has been answered and the item exists in the
        // sheet.
        sheet.findChild<QPushButton*>(QStringLiteral("1"))->click();
    });
    Focus(list);
    QTest::keyClick(list, Qt::Key_Insert);
    // The module is selected again and the list read afresh, so the name counts only when the
    // window shows it. If no dialog came, name was never set and both branches give an empty
    // string.
    return ShownInputItems(road, module).contains(name) ? name : QString();
}

QStringList ShownInputItems(RoadConsole& road, QTreeWidgetItem* module)
{
    // The list follows the module selected in the tree, so the click must come before the rows are
    // read.
    ClickItem(road.ChannelTree(), module);
    QStringList names;
    if (CChannelPane* pane = road.ChannelWindow())
        for (int row = 0; row < pane->GetUpperList()->topLevelItemCount(); ++row)
            names.append(pane->GetUpperList()->topLevelItem(row)->text(0));
    return names;
}

} // namespace korvo::road
