// The statement reader of the EDS analyser: bytes to tokens.

#include "CAnalyzeEDS.h"

namespace {

// The state of one GetArg call.
struct StatementFlags
{
    bool newlineSeen = false;
    bool inQuote = false;
    bool inComment = false;
    bool openAssignment = false;
    bool quoteClosed = false;
    bool firstToken = true;
    bool sectionSeen = false;
    bool afterComma = false;
    bool afterEquals = false;
};

// The escape sequences of a closed string, replaced in this order.
struct EscapeReplacement
{
    const char16_t* sequence;
    const char16_t* replacement;
};
constexpr EscapeReplacement kEscapes[] = {
    {u"\\n", u""},   {u"\\t", u""},   {u"\\v", u""},    {u"\\b", u""},   {u"\\r", u""},
    {u"\\f", u""},   {u"\\a", u""},   {u"\\?", u"?"},   {u"\\0", u""},   {u"\\'", u"'"},
    {u"\\x", u"0x"}, {u"\\u", u"0x"}, {u"\\\\", u"\\"}, {u"\\x", u"0x"}, {u"\\u", u"0x"},
};

} // namespace

void CAnalyzeEDS::AddValue(bool first, QChar separator)
{
    Guarded("AddValue", [&] {
        qsizetype digitsStart = m_strToken.size();
        if (first) {
            while (digitsStart > 0 && m_strToken.at(digitsStart - 1).unicode() >= u'0' &&
                   m_strToken.at(digitsStart - 1).unicode() <= u'9')
                --digitsStart;
        }
        // Copies of exact size: the token text keeps its buffer for the next.
        if (digitsStart > 0)
            m_listArg.append(QString(m_strToken.constData(), digitsStart));
        if (digitsStart < m_strToken.size())
            m_listArg.append(QString(m_strToken.constData() + digitsStart, m_strToken.size() - digitsStart));
        if (!separator.isNull())
            m_listArg.append(QString(separator));
        ClearToken();
        return 1;
    });
}

void CAnalyzeEDS::ManageEscapeSequence()
{
    Guarded("ManageEscapeSequence", [&] {
        // Joined strings apply it to the whole text again at each closing
        // quote: the flag keeps a long text without escapes from being
        // searched every time.
        if (!m_bTokenHasBackslash)
            return 1;
        for (const EscapeReplacement& escape : kEscapes)
            m_strToken.replace(QString::fromUtf16(escape.sequence), QString::fromUtf16(escape.replacement));
        m_bTokenHasBackslash = m_strToken.contains(u'\\');
        return 1;
    });
}

int CAnalyzeEDS::GetArg()
{
    return Guarded("GetArg", [&] {
        StatementFlags flags;
        ClearToken();
        m_listArg.clear();
        if (m_listPending.size() == 1) {
            // A "[" carried over: the header's name follows.
            flags.firstToken = false;
        } else if (m_listPending.size() == 2) {
            // A key and "=" carried over: the entry is open.
            m_listArg = m_listPending;
            flags.openAssignment = true;
            flags.firstToken = false;
        }
        m_listPending.clear();

        for (;;) {
            const int c = GetChar();
            if (c == 0) {
                if (!flags.inComment)
                    AddValue(flags.firstToken);
                return 0;
            }
            // Line ends are read as the text-mode reads of the platform the
            // files come from read them: CR LF as LF.
            if (c == '\r')
                continue;
            if (c == '\n') {
                flags.newlineSeen = true;
                ++m_nLine;
                if (!flags.quoteClosed)
                    AddValue(flags.firstToken);
                if (flags.openAssignment) {
                    flags.inComment = false;
                    continue;
                }
                return flags.sectionSeen && m_nSectionCountdown == 0 ? 0 : 1;
            }
            if (flags.inComment)
                continue;
            if (flags.inQuote) {
                if (c != '"') {
                    if (c >= 0x20)
                        AppendToToken(c);
                } else if (m_strToken.endsWith(u'\\')) {
                    m_strToken[m_strToken.size() - 1] = u'"';
                } else {
                    flags.inQuote = false;
                    flags.quoteClosed = true;
                    if (m_strToken.isEmpty())
                        m_listArg.append(QStringLiteral(" "));
                    ManageEscapeSequence();
                }
                continue;
            }
            bool ignored = false;
            if (flags.quoteClosed) {
                flags.afterComma = false;
                if (c == '"') {
                    flags.inQuote = true;
                    continue;
                }
                if (c == '$') {
                    flags.inComment = true;
                    continue;
                }
                if (c <= 0x20)
                    ignored = true;
                else
                    flags.quoteClosed = false;
            }
            if (!ignored) {
                switch (c) {
                case '\t':
                case ' ':
                    break;
                case '"':
                    flags.firstToken = false;
                    flags.inQuote = true;
                    break;
                case '$':
                    AddValue(flags.firstToken);
                    flags.inComment = true;
                    flags.firstToken = false;
                    break;
                case ',':
                    if (flags.afterComma || flags.afterEquals) {
                        AddValue(flags.firstToken, u' ');
                        flags.afterComma = false;
                    }
                    flags.afterComma = true;
                    AddValue(flags.firstToken);
                    flags.firstToken = false;
                    break;
                case ';':
                    flags.openAssignment = false;
                    if (flags.afterComma) {
                        AddValue(flags.firstToken, u' ');
                        flags.afterComma = false;
                    }
                    AddValue(flags.firstToken);
                    flags.firstToken = false;
                    break;
                case '=':
                    if (flags.newlineSeen) {
                        // A new entry while the previous one was not closed.
                        m_listPending = {QString(m_strToken.constData(), m_strToken.size()),
                                         QStringLiteral("=")};
                        ClearToken();
                        return 1;
                    }
                    AddValue(flags.firstToken, u'=');
                    flags.firstToken = false;
                    flags.openAssignment = true;
                    flags.afterEquals = true;
                    break;
                case '[':
                    if (flags.newlineSeen) {
                        // A section while the previous entry was not closed.
                        m_listPending = {QStringLiteral("[")};
                        return 1;
                    }
                    flags.firstToken = false;
                    flags.sectionSeen = true;
                    break;
                case ']':
                    m_pCurrentGroup = nullptr;
                    break;
                default:
                    if (c >= 0x20)
                        AppendToToken(c);
                    flags.afterComma = false;
                    break;
                }
            }
            if (c != '=' && c != ' ')
                flags.afterEquals = false;
        }
    });
}
