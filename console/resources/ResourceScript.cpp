// Reading of the menu and toolbar scripts.

#include "ResourceScript.h"

#include <QStringList>

namespace {

// Turns menu and toolbar scripts into lists of entries. ScriptLines drops blank and comment lines
// but keeps the line numbers for messages, SplitLine cuts a line into words, and the parsers match
// the keyword and the word count. Menus nest, so MenuReader recurses over one shared line
// position; toolbars are flat and take a single loop. Both parsers fill a local result and hand it
// over only when the whole script is accepted.
constexpr int kMaxMenuDepth = 8;
constexpr unsigned kMaxCommandId = 0xFFFF;

// One line cut into its words; a quoted text is one word without quotes.
bool SplitLine(const QString& line, QStringList& words, QString& error)
{
    words.clear();
    qsizetype i = 0;
    while (i < line.size()) {
        if (line.at(i).isSpace()) {
            ++i;
            continue;
        }
        QString word;
        if (line.at(i) != u'"') {
            while (i < line.size() && !line.at(i).isSpace())
                word.append(line.at(i++));
            words.append(word);
            continue;
        }
        // Starts behind the opening quote. Only a closing quote ends the loop well; reaching the
        // end of the line is a fault.
        for (++i;; ++i) {
            if (i >= line.size()) {
                error = QStringLiteral("unterminated text");
                return false;
            }
            const QChar c = line.at(i);
            if (c == u'"')
                break;
            // A backslash takes the next character with it, so \" does not close the text. Apart
            // from \t the character stands for itself: \n gives a plain n.
            if (c == u'\\' && i + 1 < line.size()) {
                const QChar next = line.at(++i);
                word.append(next == u't' ? QChar(u'\t') : next);
            } else {
                word.append(c);
            }
        }
        ++i;
        words.append(word);
    }
    return true;
}

bool ParseId(const QString& word, unsigned& id)
{
    bool ok = false;
    const uint value = word.toUInt(&ok);
    // Zero is refused because a toolbar's button list uses it for a separator; 65535 passes, 65536
    // does not.
    if (!ok || value == 0 || value > kMaxCommandId)
        return false;
    id = value;
    return true;
}

// The non-empty, non-comment lines with their numbers.
QList<std::pair<int, QString>> ScriptLines(const QString& script)
{
    QList<std::pair<int, QString>> lines;
    const QStringList all = script.split(u'\n');
    for (int n = 0; n < all.size(); ++n) {
        // Trimming also removes the carriage return of a CR LF line end.
        const QString line = all.at(n).trimmed();
        if (!line.isEmpty() && !line.startsWith(u'#'))
            lines.append({n + 1, line});
    }
    return lines;
}

class MenuReader
{
public:
    explicit MenuReader(const QString& script) : m_lines(ScriptLines(script)) {}

    bool Read(MenuResource& menu, QString& error)
    {
        if (!ReadItems(menu, 0, error))
            return false;
        if (m_next < m_lines.size())
            return Fail(QStringLiteral("END without POPUP"), error);
        return true;
    }

private:
    bool Fail(const QString& reason, QString& error) const
    {
        // Once the lines are used up there is no number to name, and the reason stands alone.
        const int line = m_next < m_lines.size() ? m_lines.at(m_next).first : -1;
        error = line < 0 ? reason : QStringLiteral("line %1: %2").arg(line).arg(reason);
        return false;
    }

    bool ReadItems(MenuResource& items, int depth, QString& error)
    {
        QStringList words;
        for (; m_next < m_lines.size(); ++m_next) {
            if (!SplitLine(m_lines.at(m_next).second, words, error))
                return Fail(error, error);
            const QString keyword = words.value(0);
            // m_next stays on the END line; the loop of the caller that met the POPUP steps over
            // it.
            if (keyword == QLatin1String("END"))
                return depth > 0 || Fail(QStringLiteral("END without POPUP"), error);
            MenuResourceItem item;
            if (keyword == QLatin1String("SEPARATOR") && words.size() == 1) {
                item.kind = MenuResourceItem::Kind::Separator;
            } else if (keyword == QLatin1String("MENUITEM") && words.size() == 3) {
                if (!ParseId(words.at(1), item.id))
                    return Fail(QStringLiteral("bad command id"), error);
                item.text = words.at(2);
            } else if (keyword == QLatin1String("POPUP") && words.size() == 2) {
                // The outermost popup is met at depth 0, so seven levels (depths 0 to 6) are
                // accepted and the eighth is refused. This bounds the recursion.
                if (depth + 1 >= kMaxMenuDepth)
                    return Fail(QStringLiteral("popups nested too deep"), error);
                item.kind = MenuResourceItem::Kind::Popup;
                item.text = words.at(1);
                // Moves past the POPUP line first, or the nested call would read the same line
                // again.
                ++m_next;
                if (!ReadItems(item.items, depth + 1, error))
                    return false;
                if (m_next >= m_lines.size())
                    return Fail(QStringLiteral("POPUP without END"), error);
            } else {
                return Fail(QStringLiteral("unknown entry"), error);
            }
            items.append(item);
        }
        // Running out of lines is the normal end at depth 0, but a missing END inside a popup.
        return depth == 0 || Fail(QStringLiteral("POPUP without END"), error);
    }

    QList<std::pair<int, QString>> m_lines;
    qsizetype m_next = 0;
};

} // namespace

bool ParseMenuScript(const QString& script, MenuResource& menu, QString& error)
{
    MenuResource read;
    if (!MenuReader(script).Read(read, error))
        return false;
    menu = read;
    return true;
}

bool ParseToolBarScript(const QString& script, ToolBarResource& toolbar, QString& error)
{
    ToolBarResource read;
    QStringList words;
    const auto lines = ScriptLines(script);
    for (qsizetype n = 0; n < lines.size(); ++n) {
        auto fail = [&](const QString& reason) {
            error = QStringLiteral("line %1: %2").arg(lines.at(n).first).arg(reason);
            return false;
        };
        if (!SplitLine(lines.at(n).second, words, error))
            return fail(error);
        const QString keyword = words.value(0);
        // The first line left after filtering must be the header. A missing or non-numeric size
        // reads as 0 and fails the range check.
        if (n == 0) {
            const int width = words.value(1).toInt();
            const int height = words.value(2).toInt();
            if (keyword != QLatin1String("TOOLBAR") || words.size() != 3 || width <= 0 || width > 256 ||
                height <= 0 || height > 256)
                return fail(QStringLiteral("expected TOOLBAR <width> <height>"));
            read.imageSize = QSize(width, height);
            continue;
        }
        unsigned id = 0;
        if (keyword == QLatin1String("SEPARATOR") && words.size() == 1)
            read.buttons.append(0);
        else if (keyword == QLatin1String("BUTTON") && words.size() == 2 && ParseId(words.at(1), id))
            read.buttons.append(id);
        else
            return fail(QStringLiteral("unknown entry"));
    }
    // A script of blank and comment lines never enters the loop, so its missing header is caught
    // here.
    if (lines.isEmpty()) {
        error = QStringLiteral("empty toolbar");
        return false;
    }
    toolbar = read;
    return true;
}
