/*
 * Moves a node's name and comment between its stored parameters and a page's edits, which are
 * found by their id as objectName. Loading settles a waiting name first, and the exchange then
 * puts the texts into the edits or takes them back. The limit refuses a text only when it is
 * taken, so an over-long stored text is still shown whole.
 */
#include "PageDesignation.h"

#include "PageControlIds.h"

#include "UserConfigKeys.h"

#include "BaseHostMessages.h"

#include "CAppParamGroup.h"
#include "CAppTools.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QWidget>

void LoadNodeDesignation(CAppParamGroup* node, QString& name, QString& comment)
{
    if (!node)
        return;
    node->GetValue(userkeys::kComment, comment);
    CAppParam* pending = nullptr;
    if (node->GetAt<CAppParam>(kPendingNameKey, pending) && pending) {
        // The waiting name is read and stored before it is removed, since the removal ends the
        // only other copy.
        node->GetValue(kPendingNameKey, name);
        node->SetValue(userkeys::kTopicName, name);
        node->RemoveParam(kPendingNameKey);
        return;
    }
    node->GetValue(userkeys::kTopicName, name);
}

bool TakeEditText(QWidget* page, unsigned id, int limit, QString& text)
{
    QWidget* edit = page ? page->findChild<QWidget*>(QString::number(id)) : nullptr;
    QString value;
    if (auto* line = qobject_cast<QLineEdit*>(edit))
        value = line->text();
    else if (auto* multi = qobject_cast<QPlainTextEdit*>(edit))
        value = multi->toPlainText();
    else
        return true;
    if (value.size() > limit) {
        CAppTools::MessageBoxW(KelFormat(QStringLiteral("Please enter no more than %d characters."), limit),
                               kBoxExclamation);
        edit->setFocus();
        return false;
    }
    text = value;
    return true;
}

void PutEditText(QWidget* page, unsigned id, int limit, const QString& text)
{
    QWidget* edit = page ? page->findChild<QWidget*>(QString::number(id)) : nullptr;
    if (auto* line = qobject_cast<QLineEdit*>(edit)) {
        // QLineEdit cuts a text to its maximum length, so the maximum grows to fit: 51 stored
        // characters with a limit of 50 give 51.
        line->setMaxLength(std::max<int>(limit, int(text.size())));
        line->setText(text);
    } else if (auto* multi = qobject_cast<QPlainTextEdit*>(edit)) {
        multi->setPlainText(text);
    }
}

int ExchangeDesignation(QWidget* page, int save, int nameLimit, int commentLimit, QString& name,
                        QString& comment)
{
    // The name goes first, and a refused name leaves the comment unread.
    if (save)
        return TakeEditText(page, pageids::kName, nameLimit, name) &&
                       TakeEditText(page, pageids::kComment, commentLimit, comment)
                   ? 1
                   : 0;
    PutEditText(page, pageids::kName, nameLimit, name);
    PutEditText(page, pageids::kComment, commentLimit, comment);
    return 1;
}
