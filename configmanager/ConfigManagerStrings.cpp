// Lookup in the compiled string table and the filling of its holes.

#include "ConfigManagerStrings.h"

// Fetches texts by id and fills their holes in a single pass from left to right, so inserted text
// is not scanned again.
QString ConfigManagerString(unsigned id)
{
    return QString::fromUtf8(ConfigManagerStringTable(id));
}

QString ConfigManagerFormat(unsigned id, std::initializer_list<QString> arguments)
{
    const QString pattern = ConfigManagerString(id);
    QString out;
    auto next = arguments.begin();
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar unit = pattern.at(i);
        if (unit == u'%' && i + 1 < pattern.size()) {
            const QChar kind = pattern.at(i + 1);
            if (kind == u'%') {
                out += u'%';
                ++i;
                continue;
            }
            if (kind == u's' || kind == u'c' || kind == u'd' || kind == u'1') {
                // A hole without an argument left is still removed: "%s of %d" with just "A" gives
                // "A of ".
                if (next != arguments.end())
                    out += *next++;
                ++i;
                continue;
            }
        }
        // An unknown hole kind or a final percent sign is kept as text.
        out += unit;
    }
    return out;
}
