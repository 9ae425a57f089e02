#pragma once
// A message sink for tests: keeps every message and answers message boxes
// from a script.
#include "COutputInfoInterface.h"
#include <QList>
#include <QStringList>
struct KelTestSink : COutputInfoInterface
{
    QStringList messages;
    QList<int> levels;
    QList<int> answers;
    void AddMessage(QString text, int level) override
    {
        messages.append(text);
        levels.append(level);
    }
    void AddDebugMessage(QString text) override
    {
        messages.append(text);
        levels.append(-1);
    }
    int ShowMessageBox(const QString& text, unsigned style) override
    {
        (void)style;
        messages.append(text);
        levels.append(-2);
        return answers.isEmpty() ? 0 : answers.takeFirst();
    }
};
