// The statement reader of the EDS analyser: bytes to tokens.

#include "CAnalyzeEDS.h"

#include <array>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// The separator tokens, shared by every statement.
const QString kBlankToken = QStringLiteral(" ");
const QString kEqualsToken = QStringLiteral("=");

// Short tokens repeat (numbers, keywords cut from their numbers, empty
// texts): the last one of each slot of a small table is shared rather than
// made again.
constexpr qsizetype kSharedTokenLength = 16;

size_t SharedTokenSlot(const char* text, qsizetype size)
{
    size_t hash = static_cast<size_t>(size);
    for (qsizetype i = 0; i < size; ++i)
        hash = hash * 31 + static_cast<unsigned char>(text[i]);
    return (hash ^ (hash >> 9)) % CAnalyzeEDS::kSharedTokenSlots;
}

bool SameTokenText(const QString& token, const char* text, qsizetype size)
{
    if (token.size() != size)
        return false;
    const QChar* held = token.constData();
    for (qsizetype i = 0; i < size; ++i) {
        if (held[i].unicode() != static_cast<unsigned char>(text[i]))
            return false;
    }
    return true;
}

// The bytes of each run: those the reader appends one by one without any
// other effect.
struct ByteClasses
{
    std::array<bool, 256> plain{};
    std::array<bool, 256> quoted{};
};

constexpr ByteClasses MakeByteClasses()
{
    ByteClasses classes;
    for (int c = 0x20; c < 256; ++c) {
        classes.quoted[static_cast<size_t>(c)] = c != '"';
        classes.plain[static_cast<size_t>(c)] =
            c > 0x20 && c != '"' && c != '$' && c != ',' && c != ';' && c != '=' && c != '[' && c != ']';
    }
    return classes;
}
constexpr ByteClasses kByteClasses = MakeByteClasses();

// The end of the run of bytes of the class from the position on.
int RunEnd(const char* bytes, int position, int end, const std::array<bool, 256>& inRun)
{
    while (position < end && inRun[static_cast<unsigned char>(bytes[position])])
        ++position;
    return position;
}

// The end of the run of quoted bytes from the position on; quoted texts are
// long, so sixteen bytes at a time where SSE2 is available.
int QuotedRunEnd(const char* bytes, int position, int end)
{
#if defined(__SSE2__)
    const __m128i lowest = _mm_set1_epi8(0x20);
    const __m128i quote = _mm_set1_epi8('"');
    while (position + 16 <= end) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + position));
        // At least 0x20 as an unsigned byte, and no quote.
        const __m128i atLeastLowest = _mm_cmpeq_epi8(_mm_max_epu8(block, lowest), block);
        const __m128i inRun = _mm_andnot_si128(_mm_cmpeq_epi8(block, quote), atLeastLowest);
        const auto bits = static_cast<unsigned>(_mm_movemask_epi8(inRun));
        if (bits != 0xFFFFu)
            return position + std::countr_one(bits);
        position += 16;
    }
#endif
    return RunEnd(bytes, position, end, kByteClasses.quoted);
}

} // namespace

void CAnalyzeEDS::AppendBytesToToken(const char* bytes, int count)
{
    m_strToken.append(bytes, static_cast<size_t>(count));
    if (!m_bTokenHasBackslash && std::memchr(bytes, '\\', static_cast<size_t>(count)))
        m_bTokenHasBackslash = true;
}

void CAnalyzeEDS::AppendRunTo(int end)
{
    // The byte just read starts the run: it is the one before the position.
    const int start = m_nBufferPos - 1;
    AppendBytesToToken(m_Buffer.get() + start, end - start);
    m_nBufferPos = end;
}

void CAnalyzeEDS::AppendPlainRun()
{
    AppendRunTo(RunEnd(m_Buffer.get(), m_nBufferPos, m_nBufferSize, kByteClasses.plain));
}

void CAnalyzeEDS::AppendQuotedRun()
{
    AppendRunTo(QuotedRunEnd(m_Buffer.get(), m_nBufferPos, m_nBufferSize));
}

bool CAnalyzeEDS::SkipBlankRun()
{
    const char* bytes = m_Buffer.get();
    int position = m_nBufferPos;
    bool tab = false;
#if defined(__SSE2__)
    // Sixteen bytes at a time: the blanks that start them, and whether a
    // tab is among those.
    const __m128i spaces = _mm_set1_epi8(' ');
    const __m128i tabs = _mm_set1_epi8('\t');
    while (position + 16 <= m_nBufferSize) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + position));
        const auto tabBits = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, tabs)));
        const auto blankBits =
            tabBits | static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, spaces)));
        const int blanks = blankBits == 0xFFFFu ? 16 : std::countr_one(blankBits);
        tab = tab || (tabBits & ((1u << blanks) - 1u)) != 0;
        position += blanks;
        if (blanks < 16) {
            m_nBufferPos = position;
            return tab;
        }
    }
#endif
    for (; position < m_nBufferSize; ++position) {
        if (bytes[position] == '\t')
            tab = true;
        else if (bytes[position] != ' ')
            break;
    }
    m_nBufferPos = position;
    return tab;
}

void CAnalyzeEDS::SkipCommentRest()
{
    const char* start = m_Buffer.get() + m_nBufferPos;
    const auto count = static_cast<size_t>(m_nBufferSize - m_nBufferPos);
    const char* end = static_cast<const char*>(std::memchr(start, '\n', count));
    const size_t searched = end ? static_cast<size_t>(end - start) : count;
    const char* zero = static_cast<const char*>(std::memchr(start, '\0', searched));
    m_nBufferPos += static_cast<int>((zero ? zero : start + searched) - start);
}

QString CAnalyzeEDS::MakeToken(const char* text, qsizetype size)
{
    if (size > kSharedTokenLength)
        return QString::fromLatin1(text, size);
    QString& shared = m_sharedTokens[SharedTokenSlot(text, size)];
    if (!SameTokenText(shared, text, size))
        shared = QString::fromLatin1(text, size);
    return shared;
}

void CAnalyzeEDS::AddValue(bool first, QChar separator)
{
    // Most calls (after a separator, at a line end) have nothing to store.
    if (m_strToken.empty() && separator.isNull()) {
        m_bTokenHasBackslash = false;
        return;
    }
    Guarded("AddValue", [&] {
        const auto size = static_cast<qsizetype>(m_strToken.size());
        const char* text = m_strToken.data();
        qsizetype digitsStart = size;
        if (first) {
            while (digitsStart > 0 && m_strToken[static_cast<size_t>(digitsStart - 1)] >= '0' &&
                   m_strToken[static_cast<size_t>(digitsStart - 1)] <= '9')
                --digitsStart;
        }
        // Copies: the token text keeps its buffer for the next.
        if (digitsStart > 0)
            m_listArg.append(MakeToken(text, digitsStart));
        if (digitsStart < size)
            m_listArg.append(MakeToken(text + digitsStart, size - digitsStart));
        if (separator == u' ')
            m_listArg.append(kBlankToken);
        else if (separator == u'=')
            m_listArg.append(kEqualsToken);
        else if (!separator.isNull())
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
        // The replacements are ASCII: the text stays Latin-1.
        QString text = QString::fromLatin1(m_strToken.data(), static_cast<qsizetype>(m_strToken.size()));
        for (const EscapeReplacement& escape : kEscapes)
            text.replace(QString::fromUtf16(escape.sequence), QString::fromUtf16(escape.replacement));
        const QByteArray bytes = text.toLatin1();
        m_strToken.assign(bytes.constData(), static_cast<size_t>(bytes.size()));
        m_bTokenHasBackslash = m_strToken.find('\\') != std::string::npos;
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
            if (flags.inComment) {
                SkipCommentRest();
                continue;
            }
            if (flags.inQuote) {
                if (c != '"') {
                    if (c >= 0x20)
                        AppendQuotedRun();
                } else if (!m_strToken.empty() && m_strToken.back() == '\\') {
                    m_strToken.back() = '"';
                } else {
                    flags.inQuote = false;
                    flags.quoteClosed = true;
                    if (m_strToken.empty())
                        m_listArg.append(kBlankToken);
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
                        m_listPending = {
                            QString::fromLatin1(m_strToken.data(), static_cast<qsizetype>(m_strToken.size())),
                            kEqualsToken};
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
                        AppendPlainRun();
                    flags.afterComma = false;
                    break;
                }
            }
            if (c != '=' && c != ' ')
                flags.afterEquals = false;
            // Further blanks change no more than a tab among them does.
            if ((c == ' ' || c == '\t') && SkipBlankRun())
                flags.afterEquals = false;
        }
    });
}
