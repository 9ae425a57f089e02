// Buttons of the console's dialogs.

#include "DialogControls.h"

#include <QBoxLayout>
#include <QPushButton>

// Makes the buttons and button rows of the dialogs, naming each button by its decimal id so that
// findChild can locate it.
QPushButton* MakeButton(QWidget* parent, unsigned id, const QString& text)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::number(id));
    // Buttons in a QDialog are auto-default unless told otherwise; this keeps Enter on OK.
    button->setAutoDefault(id == kIdOk);
    button->setDefault(id == kIdOk);
    return button;
}

void AddButtonRow(QBoxLayout* layout, std::initializer_list<QPushButton*> buttons)
{
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    for (QPushButton* button : buttons)
        row->addWidget(button);
    layout->addLayout(row);
}
