#pragma once
// One entry of the analyser's keyword table: an EDS keyword or section name,
// the reader that handles its statements and the fewest tokens they need.

#include <QString>

class CEdsKeyword
{
public:
    CEdsKeyword(const QString& text, const QString& key, qint32 readerType, qint32 minimumTokens)
        : m_strText(text), m_strKey(key), m_nType(readerType), m_nMinArg(minimumTokens)
    {
    }

    // The display name given to what the reader creates.
    QString m_strText;
    // The keyword as EDS files spell it.
    QString m_strKey;
    qint32 m_nType;
    qint32 m_nMinArg;
};
