// Answers and dialog steps from a script.

#include "ScriptedConfigManagerHost.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTreeWidget>

namespace {

// Plays the user's part: each request is recorded first, then answered from the next script line
// if that fits, otherwise with a fixed default. RunDialog shows the dialog without a modal loop
// and drives it through RunStep, which finds widgets by object name. A step may open a box or
// another dialog whose request takes the following lines, so nested calls share one position in
// the script.
const QString kListControl = QStringLiteral("2002");

int keyOf(const QString& name)
{
    if (name == QLatin1String("Insert"))
        return Qt::Key_Insert;
    if (name == QLatin1String("Delete"))
        return Qt::Key_Delete;
    if (name == QLatin1String("Return"))
        return Qt::Key_Return;
    if (name == QLatin1String("Escape"))
        return Qt::Key_Escape;
    // An unknown name still sends a press and a release, but with no key that a widget would
    // recognise.
    return 0;
}

void pressKey(QWidget* target, int key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(target, &release);
}

void setFieldText(QWidget* field, const QString& text)
{
    // A missing control arrives as null, which both casts pass on as null, so the step does
    // nothing.
    if (auto* line = qobject_cast<QLineEdit*>(field))
        line->setText(text);
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(field))
        plain->setPlainText(text);
}

void selectListItem(QTreeWidget* list, const QString& text)
{
    for (int i = 0; list && i < list->topLevelItemCount(); ++i) {
        // The match is exact, case included; without one the current item stays as it was.
        if (list->topLevelItem(i)->text(0) == text) {
            list->setCurrentItem(list->topLevelItem(i));
            return;
        }
    }
}

// The in-place editor of the list's current item gets the text and commits it.
void renameInPlace(QTreeWidget* list, const QString& text)
{
    if (!list || !list->currentItem())
        return;
    // An editor opened while another window is active closes at once.
    list->window()->activateWindow();
    list->setFocus();
    // Activation and focus arrive as events, so they are handled before the editor opens.
    QApplication::processEvents();
    list->editItem(list->currentItem(), 0);
    QApplication::processEvents();
    // Editors of earlier edits wait for their deletion, hidden.
    for (QLineEdit* editor : list->viewport()->findChildren<QLineEdit*>()) {
        if (editor->isVisible()) {
            editor->setText(text);
            pressKey(editor, Qt::Key_Return);
            break;
        }
    }
    // The editor commits, then the dialog takes the end of the edit.
    QApplication::processEvents();
    QApplication::processEvents();
}

} // namespace

ScriptedConfigManagerHost::ScriptedConfigManagerHost(QStringList lines, QString recordFile)
    : m_answers(std::move(lines), std::move(recordFile))
{
}

std::unique_ptr<ScriptedConfigManagerHost> ScriptedConfigManagerHost::FromFile(const QString& scriptFile,
                                                                               const QString& recordFile)
{
    return std::make_unique<ScriptedConfigManagerHost>(ScriptAnswers::ReadLines(scriptFile), recordFile);
}

int ScriptedConfigManagerHost::ShowMessage(QWidget*, const QString& text, const QString& caption,
                                           unsigned style)
{
    m_answers.Record(QStringLiteral("box %1: %2").arg(caption, text));
    const std::optional<QString> answer = m_answers.Take(QStringLiteral("box"));
    if (!answer)
        return cfgbox::DefaultAnswer(style);
    if (*answer == QLatin1String("yes"))
        return cfgbox::kIdYes;
    if (*answer == QLatin1String("no"))
        return cfgbox::kIdNo;
    if (*answer == QLatin1String("cancel"))
        return cfgbox::kIdCancel;
    // An unknown word counts as OK, even in a box that offers Yes and No.
    return cfgbox::kIdOk;
}

int ScriptedConfigManagerHost::RunDialog(QDialog& dialog)
{
    m_answers.Record(QStringLiteral("dialog ") + dialog.objectName());
    // Unlike exec, show does not reset the result, so one left from an earlier run must not
    // survive.
    dialog.setResult(QDialog::Rejected);
    dialog.show();
    // Peek leaves the line in place: if it is meant for another dialog or another kind of request,
    // this dialog is rejected and the line waits.
    if (const std::optional<QString> line = m_answers.Peek()) {
        auto [word, rest] = ScriptAnswers::SplitWord(*line);
        auto [id, steps] = ScriptAnswers::SplitWord(rest);
        if (word == QLatin1String("dialog") && id == dialog.objectName()) {
            // The line must be gone before its steps run, since a click may open a box that looks
            // at the next line.
            m_answers.Skip();
            // The split comes before the words are read, so the text of a step cannot contain a
            // semicolon.
            for (const QString& step : steps.split(u';', Qt::SkipEmptyParts)) {
                // A step that accepts or closes the dialog hides it, and the steps left over are
                // dropped.
                if (!dialog.isVisible())
                    break;
                RunStep(dialog, step);
            }
        }
    }
    if (dialog.isVisible())
        dialog.reject();
    return dialog.result();
}

void ScriptedConfigManagerHost::RunStep(QDialog& dialog, const QString& step)
{
    auto [action, rest] = ScriptAnswers::SplitWord(step);
    auto [control, text] = ScriptAnswers::SplitWord(rest);
    // For "set 2048 PLANT1 COPY" the control is 2048 and the text "PLANT1 COPY". The select and
    // label steps name no control and use everything after the action, so names with spaces stay
    // whole.
    if (action == QLatin1String("set"))
        setFieldText(dialog.findChild<QWidget*>(control), text);
    else if (action == QLatin1String("select"))
        selectListItem(dialog.findChild<QTreeWidget*>(kListControl), rest);
    else if (action == QLatin1String("click")) {
        if (auto* button = dialog.findChild<QAbstractButton*>(control))
            button->click();
    } else if (action == QLatin1String("key")) {
        if (QWidget* target = dialog.findChild<QWidget*>(control))
            pressKey(target, keyOf(text));
    } else if (action == QLatin1String("label"))
        renameInPlace(dialog.findChild<QTreeWidget*>(kListControl), rest);
    // Delivers what the step has posted before RunDialog checks whether the dialog is still
    // visible.
    QApplication::processEvents();
}

QString ScriptedConfigManagerHost::SaveFileName(QWidget*, const QString& initialName)
{
    m_answers.Record(QStringLiteral("save ") + initialName);
    // A missing line and a line without a path both end as an empty string, which the caller sees
    // as a cancel.
    return m_answers.Take(QStringLiteral("save")).value_or(QString());
}

QString ScriptedConfigManagerHost::OpenFileName(QWidget*, const QString& filter)
{
    m_answers.Record(QStringLiteral("open ") + filter);
    return m_answers.Take(QStringLiteral("open")).value_or(QString());
}

QAction* ScriptedConfigManagerHost::PopupMenu(QMenu& menu, const QPoint&)
{
    m_answers.Record(QStringLiteral("menu"));
    const std::optional<QString> id = m_answers.Take(QStringLiteral("menu"));
    if (!id || id->isEmpty())
        return nullptr;
    for (QAction* action : menu.actions()) {
        // A disabled entry gives null, as a user could not choose it. Entries of submenus are not
        // searched.
        if (action->objectName() == *id)
            return action->isEnabled() ? action : nullptr;
    }
    return nullptr;
}
