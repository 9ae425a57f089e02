#pragma once
// Matching of keys against the patterns that groups and key lists use:
// "*" matches the rest (nothing included), "?" any one character but not
// the end, any other character itself (so patterns are written in upper
// case to match upper-cased keys).

#include <QString>

namespace kel::detail {

bool MatchesKeyPattern(const QString& key, const QString& pattern);

} // namespace kel::detail
