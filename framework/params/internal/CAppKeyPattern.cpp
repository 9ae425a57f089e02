/*
 * Compares key and pattern in one pass without backtracking: "AB*C" accepts "ABX", as nothing
 * after a star is read.
 */
#include "CAppKeyPattern.h"

namespace kel::detail {

bool MatchesKeyPattern(const QString& key, const QString& pattern)
{
    qsizetype at = 0;
    for (qsizetype p = 0; p < pattern.size(); ++p, ++at) {
        const QChar wanted = pattern.at(p);
        if (wanted == u'*')
            return true;
        if (at >= key.size())
            return false;
        if (wanted != u'?' && wanted != key.at(at))
            return false;
    }
    // Fails a key longer than its pattern.
    return at == key.size();
}

} // namespace kel::detail
