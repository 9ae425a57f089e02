#pragma once
// The developer log: counts identical lines (text and source location) in
// memory and writes them to Log.txt once, when the logger goes away.

#include "CAppDebug.h"
#include "CAppFormat.h"
#include "KORVO_Kel_export.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

class KORVO_KEL_EXPORT CAppDebug::Logger
{
public:
    // Where the logger takes the current local time from; null: the clock.
    using Clock = QDateTime (*)();

    explicit Logger(Clock clock = nullptr);
    virtual ~Logger();
    Logger(const Logger&) = delete;
    Logger& operator=(const Logger&) = delete;

    // Folder of Log.txt, with or without its closing separator. Empty: the program's log folder, korvo/ in
    // the user's state folder ($XDG_STATE_HOME, ~/.local/state when unset), never the folder the program was
    // started from.
    void SetPath(const QString& folder) { m_strPath = folder; }
    QString GetPath() const { return m_strPath; }

    // Locates the next recorded line at the given source file and line.
    void Info(const QString& sourceFile, unsigned line);

    // Records the formatted text.
    template <typename... Arguments> void Trace(const QString& format, const Arguments&... arguments)
    {
        Record(CAppFormat::Format(format, QList<CAppFormatArg>{CAppFormatArg(arguments)...}));
    }

    // Records "WARNING: " followed by the formatted text.
    template <typename... Arguments> void Warning(const QString& format, const Arguments&... arguments)
    {
        Record(QStringLiteral("WARNING: ") +
               CAppFormat::Format(format, QList<CAppFormatArg>{CAppFormatArg(arguments)...}));
    }

    // Writes every row to Log.txt in the path now (the destructor does this
    // at unload). A file that cannot be created is dropped without error.
    void Write() const;

    // Bytes held by the rows.
    unsigned MemoryUsed() const;

protected:
    void Record(const QString& text);

private:
    friend class CAppException;

    QString DateText() const;

    QHash<QString, int> m_rowIndex;
    QStringList m_rowTexts;
    QStringList m_rowLocations;
    QList<quint32> m_rowCounts;
    QString m_strPending;
    QString m_strPath;
    Clock m_clock;
};
