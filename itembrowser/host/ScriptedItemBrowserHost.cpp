// Answers from a script.

#include "ScriptedItemBrowserHost.h"

// Serves each dialog request from ScriptAnswers, which holds the script's lines and the record,
// and logs the request before taking its answer.
std::unique_ptr<ScriptedItemBrowserHost> ScriptedItemBrowserHost::FromFile(const QString& scriptFile,
                                                                           const QString& recordFile)
{
    return std::make_unique<ScriptedItemBrowserHost>(ScriptAnswers::ReadLines(scriptFile), recordFile);
}

int ScriptedItemBrowserHost::ShowMessage(const QString& text, const QString& caption, unsigned)
{
    m_answers.Record(QStringLiteral("box %1: %2").arg(caption, text));
    // The answer is dropped, but taking it moves the script past its "box" line.
    m_answers.Take(QStringLiteral("box"));
    return browserbox::kIdOk;
}

QString ScriptedItemBrowserHost::OpenFileName(const QString& filter, const QString&)
{
    m_answers.Record(QStringLiteral("open ") + filter);
    return m_answers.Take(QStringLiteral("open")).value_or(QString());
}
