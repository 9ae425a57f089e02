/*
 * Gives a page its name, its caption and one wrapped label, which the stretch below it holds at
 * the top.
 */
#include "EdsWizardPage.h"

#include <QLabel>
#include <QVBoxLayout>
#include <QWizardPage>

void MakeFullPage(QWizardPage* page, unsigned dialogId, const QString& text)
{
    page->setObjectName(QString::number(dialogId));
    page->setWindowTitle(QStringLiteral("EDS Management"));
    auto* label = new QLabel(text, page);
    label->setWordWrap(true);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(label);
    layout->addStretch();
}
