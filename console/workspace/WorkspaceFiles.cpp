// Pattern deletions in the configuration folder.

#include "WorkspaceFiles.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace {

// Deletes a folder's files by wildcard, turning each pattern into a regular expression in which
// all but the two wildcards is literal.
bool MatchesWildcard(const QString& pattern, const QString& name)
{
    QString expression;
    for (const QChar character : pattern) {
        if (character == u'*')
            expression += QStringLiteral(".*");
        else if (character == u'?')
            expression += u'.';
        else
            expression += QRegularExpression::escape(QString(character));
    }
    // Anchoring makes the pattern cover the whole name, so "a?" does not match "abc".
    const QRegularExpression form(QRegularExpression::anchoredPattern(expression),
                                  QRegularExpression::CaseInsensitiveOption);
    return form.match(name).hasMatch();
}

} // namespace

bool MatchesFilePattern(const QString& pattern, const QString& name)
{
    if (MatchesWildcard(pattern, name))
        return true;
    // For "data.*" and a file "data", the first test fails for lack of a dot; chopping two
    // characters leaves "data", which matches.
    return pattern.endsWith(QStringLiteral(".*")) && MatchesWildcard(pattern.chopped(2), name);
}

void DeleteMatchingFiles(const QString& folder, const QString& pattern)
{
    // An empty path would make QDir use the current directory and delete there.
    if (folder.isEmpty())
        return;
    QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (MatchesFilePattern(pattern, name))
            QFile::remove(dir.filePath(name));
    }
}
