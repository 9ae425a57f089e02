#pragma once
// Creating a configuration and editing its description through the
// properties dialog, as the exports and the selection dialog run them.

#include <QString>

class QWidget;

// Runs the dialog for a new configuration: 1 with its name when it was
// created (folder, dates, description in DescCnf.ini), 0 when cancelled or
// when the description cannot be written (told, and the folder taken away).
int RunNewConfig(QWidget* parent, QString* name);

// Runs the properties dialog of a configuration: 1 with error 0 when the
// user confirmed (the description is written), 0 with error 10059 when
// cancelled, 0 with error 10057 when the description cannot be written.
int RunConfigurationProperties(QWidget* parent, const QString& name, int* error);

// Runs the selection dialog: its result flag (1 when something changed).
// The active configuration is stored as the dialog ends.
int RunSelectionDialog(QWidget* parent);
