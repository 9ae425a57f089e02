#pragma once
// The pieces the configuration dialogs are built from: controls named by
// their control ids, the OK and Cancel row, and the check of a field's length
// on OK.

#include <QString>

class QDialog;
class QGridLayout;
class QLineEdit;
class QPushButton;
class QWidget;

// An edit control with its control id, at most maxUnits characters.
QLineEdit* MakeEdit(QWidget* parent, const QString& controlId, int maxUnits, bool readOnly = false);
QPushButton* MakeButton(QWidget* parent, const QString& controlId, const QString& text);

// Lays out rows of (label, field) and the OK (1) and Cancel (2) buttons below.
QGridLayout* LayoutFieldsWithOkCancel(QDialog& dialog, const QList<std::pair<QString, QWidget*>>& rows);

// False, after "Enter no more than <n> characters.", when the field holds
// more than maxUnits characters.
bool CheckMaxChars(const QLineEdit* field, int maxUnits);

// The name a configuration dialog confirms: its field within 128
// characters, then the checks of CheckDialogName; false after the message.
bool ReadDialogName(const QLineEdit* field, QString* name);

// Writes the description file into the folder of a configuration just made:
// today as its creation and modification dates, then, in UTF-16, its
// description. When the file cannot be written: "Failed to create the
// configuration." with the system's reason, the folder made is taken away
// again (what is left in it stays), and false.
bool WriteNewDescription(QWidget* owner, const QString& folder, const QString& description);
