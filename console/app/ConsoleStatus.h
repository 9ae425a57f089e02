#pragma once
// The communication status of the open channel as the status bar shows it:
// the configuration access (pane 1), the communication mode (pane 2) and the
// target state (pane 3), each a label, its word and a colour. The protocol
// library reports it through UpdateConsoleStatus, on the interface thread.

#include <QColor>
#include <QString>

struct ConsolePaneStatus
{
    QString text; // label and word, as the pane shows it
    QString word; // the word alone
    QColor color; // invalid: the pane's default colour
};

struct ConsoleStatus
{
    ConsolePaneStatus configuration;
    ConsolePaneStatus mode;
    ConsolePaneStatus target;
};

ConsoleStatus ComputeConsoleStatus(quint32 communicationMode, quint32 targetState, quint32 diagnostic);

// The status callback handed to the protocol library: shows the status in
// the main frame's status bar, when there is one.
void UpdateConsoleStatus(quint32 communicationMode, quint32 targetState, quint32 diagnostic);

// 1 while the diagnostic mode of the open channel runs.
extern int g_bDiagnosticMode;
