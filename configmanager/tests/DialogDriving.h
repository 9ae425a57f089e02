#pragma once
// Driving the configuration dialogs as a user does: clicks on buttons by
// their control ids, text typed into fields, keys pressed on the list.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QTest>
#include <QTreeWidget>

namespace korvo::test {

inline void clickControl(QWidget& root, const QString& controlId)
{
    auto* button = root.findChild<QAbstractButton*>(controlId);
    ASSERT_NE(button, nullptr) << "no button " << controlId.toStdString();
    QTest::mouseClick(button, Qt::LeftButton);
}

// Replaces the text of an edit field by typing.
inline void typeInto(QWidget& root, const QString& controlId, const QString& text)
{
    auto* edit = root.findChild<QLineEdit*>(controlId);
    ASSERT_NE(edit, nullptr) << "no field " << controlId.toStdString();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    for (QChar unit : text) {
        if (unit.unicode() < 0x80) {
            QTest::keyClick(edit, char(unit.unicode()));
        } else {
            // Letters beyond ASCII come as an input method commits them.
            QInputMethodEvent commit;
            commit.setCommitString(QString(unit));
            QApplication::sendEvent(edit, &commit);
        }
    }
}

inline QString fieldText(QWidget& root, const QString& controlId)
{
    auto* edit = root.findChild<QLineEdit*>(controlId);
    return edit ? edit->text() : QStringLiteral("<no field %1>").arg(controlId);
}

// Types the name into field 2048 and presses OK: the answer of a name dialog.
inline auto answerName(const QString& name)
{
    return [name](QDialog& dialog) {
        typeInto(dialog, QStringLiteral("2048"), name);
        clickControl(dialog, QStringLiteral("1"));
    };
}

inline auto pressOk()
{
    return [](QDialog& dialog) { clickControl(dialog, QStringLiteral("1")); };
}

inline auto pressCancel()
{
    return [](QDialog& dialog) { clickControl(dialog, QStringLiteral("2")); };
}

// The texts of column 0 of the configuration list, in order.
inline QStringList listTexts(QTreeWidget* list)
{
    QStringList texts;
    for (int i = 0; list && i < list->topLevelItemCount(); ++i)
        texts.append(list->topLevelItem(i)->text(0));
    return texts;
}

inline QString currentText(QTreeWidget* list)
{
    return list && list->currentItem() && list->currentItem()->isSelected() ? list->currentItem()->text(0)
                                                                            : QString();
}

} // namespace korvo::test
