#pragma once
// Small helpers the console's dialogs share: a push button that carries its
// command id as objectName, and the row of buttons at a dialog's bottom.

#include <QString>

class QBoxLayout;
class QPushButton;
class QWidget;

// Command ids of the standard dialog buttons.
inline constexpr unsigned kIdOk = 1;
inline constexpr unsigned kIdCancel = 2;
inline constexpr unsigned kIdHelp = 9;
inline constexpr unsigned kIdApplyNow = 12321;

QPushButton* MakeButton(QWidget* parent, unsigned id, const QString& text);
// Appends the buttons to the layout, right-aligned.
void AddButtonRow(QBoxLayout* layout, std::initializer_list<QPushButton*> buttons);
