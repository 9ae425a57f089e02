#pragma once
// What the device, local-slave and tag pages share of a node's
// designation: the name and comment read from the node (a name waiting in
// "TOPIC_NAME_TEMP" is applied first), and the data exchange of their
// limited edits.

#include <QString>

class CAppParamGroup;
class QWidget;

inline const QString kPendingNameKey = QStringLiteral("TOPIC_NAME_TEMP");

// The node's "COMMENT" and its name: "TOPIC_NAME_TEMP" when the node holds
// one (then stored as "TOPIC NAME" and removed), else "TOPIC NAME".
void LoadNodeDesignation(CAppParamGroup* node, QString& name, QString& comment);

// The edit's text into text; false, after "Please enter no more than %d
// characters." with the edit focused, when it holds more than the limit
// (text untouched). A missing edit leaves the text and answers true.
bool TakeEditText(QWidget* page, unsigned id, int limit, QString& text);
// The text into the page's edit (a line or a multi-line edit), with the
// limit of what it takes.
void PutEditText(QWidget* page, unsigned id, int limit, const QString& text);

// The name and comment edits (ids of the device and slave pages) and the
// texts exchanged both ways: 1 when taken or put, 0 when an edit holds more
// than its limit.
int ExchangeDesignation(QWidget* page, int save, int nameLimit, int commentLimit, QString& name,
                        QString& comment);
