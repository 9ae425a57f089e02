// The readers of section headers and plain EDS entries.

#include "CAnalyzeEDS.h"

#include "EdsAnalysisHost.h"
#include "ParseEdsNumber.h"

#include "CAppFormat.h"
#include "CAppLog.h"
#include "CAppParamEnumSingle.h"
#include "CAppParamGroup.h"
#include "CAppParamNumeric.h"
#include "CAppParamValue.h"

namespace {

// Opens sections and stores the entries that need no model object of their own, and supplies the
// helpers that the other readers share. ReadGroupStart points m_pCurrentGroup at the group of the
// section, and the entry readers add to that group until the next header; without one they return
// 1 and store nothing. A result of 1 lets the analysis go on, while 0 reports a failure whose text
// is in m_strMessage. Problems that do not stop the reading set m_bWarning instead.
constexpr unsigned kSyntaxError = 11062;
constexpr unsigned kMemoryError = 11064;
constexpr unsigned kEnumParWithoutParams = 11086;
constexpr unsigned kFixedValues = 11335;
constexpr unsigned kAngleBrackets = 11422;
constexpr unsigned kConnectionSlot = 11842;

bool SameText(const QString& text, QLatin1String other)
{
    return text.compare(other, Qt::CaseInsensitive) == 0;
}

// The keys for which ReadParamNumeric treats an unreadable number as fatal, compared without
// regard to case.
bool IsIdentityKey(const QString& key)
{
    for (const char* identity : {"VENDCODE", "PRODTYPE", "PRODCODE", "MAJREV", "MINREV"}) {
        if (SameText(key, QLatin1String(identity)))
            return true;
    }
    return false;
}

// A number field as the readers store it: parsed, kept as unsigned 32 bits.
quint32 NumberOf(const QString& text, int signedMode, int& errorId)
{
    // The cast wraps modulo 2 to the power 32, so a parsed -1 is kept as 4294967295.
    return static_cast<quint32>(ParseEdsNumber(text, errorId, signedMode));
}

} // namespace

// The index depends on the keyword: the statement reader cuts trailing digits off the first token,
// so "Width = 2" has its "=" at token 1, while "Param12 = ..." becomes "Param", "12", "=" and has
// it at token 2.
bool CAnalyzeEDS::CheckEquals(int index)
{
    if (SameText(Token(index), QLatin1String("=")))
        return true;
    m_strMessage = eds::Text(kSyntaxError);
    return false;
}

// Falls back to the word as written in the file when no keyword entry is set.
QString CAnalyzeEDS::KeywordText() const
{
    return m_pCurrentKeyword ? m_pCurrentKeyword->m_strText : Token(0);
}

// Ownership passes to the group only if the parameter's parent is that group afterwards; in every
// other case the unique_ptr deletes it and the caller gets null. The result is the object passed
// in, not what SetAt returned, so callers may cast it back to the class they created.
CAppParam* CAnalyzeEDS::AddTo(CAppParamGroup* group, const QString& key, std::unique_ptr<CAppParam> param)
{
    CAppParam* stored = group->SetAt(key, param.get(), CAppParamGroup::ADD_KEY);
    if (!stored || param->GetParent() != group) {
        m_strMessage = eds::Text(kMemoryError);
        return nullptr;
    }
    return param.release();
}

CAppParam* CAnalyzeEDS::AddValueParam(CAppParamGroup* group, const QString& key, const QString& name,
                                      const QString& value)
{
    return AddChild(group, key, name, CAppVariant(value));
}

CAppParam* CAnalyzeEDS::AddNumericParam(CAppParamGroup* group, const QString& key, const QString& name,
                                        const QString& text)
{
    // Errors are dropped on purpose of the signature: callers get whatever value the parser
    // returned, unlike in ReadParamNumeric, which reports them.
    int ignoredError = 0;
    auto param = std::make_unique<CAppParamNumeric>(name);
    param->SetType(CAppVariant::VT_UI4);
    param->SetVariant(CAppVariant(NumberOf(text, 1, ignoredError)));
    return AddTo(group, key, std::move(param));
}

// Finds or creates the group of the section and makes it current. The countdown kept here is
// tested by GetArg at the end of a header line, before that header is handled, so reading stops at
// the first header met after it has reached 0.
int CAnalyzeEDS::ReadGroupStart()
{
    return Guarded("ReadGroupStart", [&] {
        const QString& name = Token(0);
        m_bPort = SameText(name, QLatin1String("Port"));
        CAppParamGroup* group = nullptr;
        if (SameText(name, QLatin1String("EnumPar"))) {
            // Its entries complete the parameters of the Params section.
            m_bEnumPar = true;
            // EnumPar gets no group of its own: its entries go to the Params group, which must
            // exist by now, so the order of the sections in the file matters.
            if (!m_pDevice->GetAt<CAppParamGroup>(QStringLiteral("Params"), group)) {
                m_strMessage = eds::Text(kEnumParWithoutParams);
                return 0;
            }
            m_pCurrentGroup = group;
        } else {
            m_bEnumPar = false;
            // The key gets one fixed spelling whatever the case in the file; other sections keep
            // the name as written.
            const QString key = SameText(name, QLatin1String("File")) ? QStringLiteral("File") : name;
            // A section that occurs twice goes on filling its first group.
            if (!m_pDevice->GetAt<CAppParamGroup>(key, group)) {
                group =
                    static_cast<CAppParamGroup*>(AddTo(m_pDevice, key, std::make_unique<CAppParamGroup>()));
                if (!group)
                    return 0;
            }
            m_pCurrentGroup = group;
            group->SetName(m_pCurrentKeyword ? KeywordText() : name);
        }
        // A section that occurs again does not count down again, so that a
        // known section after it is still read.
        if (m_openedSections.insert(m_pCurrentKeyword).second)
            --m_nSectionCountdown;
        return 1;
    });
}

int CAnalyzeEDS::ReadParamString()
{
    return Guarded("ReadParamString", [&] {
        if (!m_pCurrentGroup)
            return 1;
        if (!CheckEquals(1))
            return 0;
        const QString& key = Token(0);
        const QString& original = Token(2);
        QString value = original;
        // Each bracket becomes one blank, so the length stays the same: "<b>" is stored as " b ".
        // The message shows the original text, and the entry is still stored.
        value.replace(u'<', u' ').replace(u'>', u' ');
        if (value != original) {
            m_bWarning = true;
            m_strMessage = KelFormat(eds::Text(kAngleBrackets), original);
        }
        CAppParam* param = AddValueParam(m_pCurrentGroup, key, KeywordText(), value);
        if (!param)
            return 0;
        param->ModifyFlags(0, CAppParam::FLAG_NEVER_TRANSLATED);
        if (SameText(key, QLatin1String("Catalog")))
            CAppLog::SetParentName(value);
        return 1;
    });
}

int CAnalyzeEDS::ReadParamNumeric()
{
    return Guarded("ReadParamNumeric", [&] {
        if (!m_pCurrentGroup)
            return 1;
        if (!CheckEquals(1))
            return 0;
        const QString& key = Token(0);
        int errorId = 0;
        const quint32 value = NumberOf(Token(2), 1, errorId);
        auto param = std::make_unique<CAppParamNumeric>(KeywordText());
        param->SetType(CAppVariant::VT_UI4);
        param->SetVariant(CAppVariant(value));
        // Stored before the error is looked at: an ordinary entry with an unreadable number keeps
        // the parser's value and only raises a warning, while an identity number is taken out
        // again below.
        if (!AddTo(m_pCurrentGroup, key, std::move(param)))
            return 0;
        if (errorId == 0)
            return 1;
        m_bWarning = true;
        m_strMessage = eds::Text(static_cast<unsigned>(errorId));
        if (!IsIdentityKey(key))
            return 1;
        // An identity number that cannot be read ends the analysis.
        m_pCurrentGroup->RemoveParam(key);
        return 0;
    });
}

int CAnalyzeEDS::ReadParamStringIncrement()
{
    return Guarded("ReadParamStringIncrement", [&] {
        if (!m_pCurrentGroup)
            return 1;
        // Three tokens, up to the "=", are enough; such an entry becomes an enumeration without
        // any texts.
        if (m_listArg.size() < 3) {
            m_strMessage = eds::Text(kSyntaxError);
            return 0;
        }
        if (!CheckEquals(2))
            return 0;
        const QString key = NumberedKey();
        auto param = std::make_unique<CAppParamEnumSingle>(key);
        // The texts are numbered from 0 in file order: token 3 gets 0, token 4 gets 1.
        for (int i = 3; i < m_listArg.size(); ++i)
            param->AddEntry(static_cast<quint32>(i - 3), m_listArg.at(i));
        return AddTo(m_pCurrentGroup, key, std::move(param)) ? 1 : 0;
    });
}

int CAnalyzeEDS::ReadWidth()
{
    return Guarded("ReadWidth", [&] {
        if (!m_pCurrentGroup)
            return 1;
        if (!CheckEquals(1))
            return 0;
        const QString& key = Token(0);
        if (!AddNumericParam(m_pCurrentGroup, key, key, Token(2)))
            return 0;
        // The slot is an optional second field: "Width = 2, 1" makes four tokens, and the 1 is
        // stored next to the width under a key of its own.
        if (m_listArg.size() > 3 && !AddNumericParam(m_pCurrentGroup, QStringLiteral("CONNECTING_SLOT"),
                                                     eds::Text(kConnectionSlot), Token(3)))
            return 0;
        return 1;
    });
}

int CAnalyzeEDS::ReadQuery()
{
    return Guarded("ReadQuery", [&] {
        if (!m_pCurrentGroup)
            return 1;
        if (!CheckEquals(1))
            return 0;
        const QString& key = Token(0);
        const QString path = Token(2);
        const QString service = Token(3);
        const QString patternSize = Token(4);
        const QString pattern = Token(5);
        auto* group =
            static_cast<CAppParamGroup*>(AddTo(m_pCurrentGroup, key, std::make_unique<CAppParamGroup>(key)));
        if (!group)
            return 0;
        const QString pathKey = QStringLiteral("PATH");
        const QString serviceKey = QStringLiteral("SERVICE");
        const QString sizeKey = QStringLiteral("PATTERN_SIZE");
        const QString patternKey = QStringLiteral("PATTERN");
        // The four children are added in this order, and the first failure skips the rest. Service
        // and pattern size are stored as numbers, path and pattern as text.
        return AddValueParam(group, pathKey, pathKey, path) &&
                       AddNumericParam(group, serviceKey, serviceKey, service) &&
                       AddNumericParam(group, sizeKey, sizeKey, patternSize) &&
                       AddValueParam(group, patternKey, patternKey, pattern)
                   ? 1
                   : 0;
    });
}

// The three fields are joined into a single text rather than stored one by one: fields A, 500 and
// 100 give "A Connection Size 500 Packet Per Second 100".
int CAnalyzeEDS::ReadTSpec()
{
    return Guarded("ReadTSpec", [&] {
        if (!m_pCurrentGroup)
            return 1;
        if (!CheckEquals(2))
            return 0;
        const QString key = NumberedKey();
        const QString text =
            KelFormat(QStringLiteral("%s %s %s %s %s"), Token(3), QStringLiteral("Connection Size"), Token(4),
                      QStringLiteral("Packet Per Second"), Token(5));
        return AddValueParam(m_pCurrentGroup, key, key, text) ? 1 : 0;
    });
}

int CAnalyzeEDS::QuickConnTarget()
{
    return Guarded("QuickConnTarget", [&] {
        if (!m_pCurrentGroup)
            return 1;
        if (!CheckEquals(2))
            return 0;
        const QString key = NumberedKey();
        const QString readyTime = Token(3);
        const QString connectionTime = Token(4);
        const QString name = KelFormat(QStringLiteral("EtherNet/IP Quick Connect Target %s"), Token(1));
        auto* group =
            static_cast<CAppParamGroup*>(AddTo(m_pCurrentGroup, key, std::make_unique<CAppParamGroup>(name)));
        if (!group)
            return 0;
        // Both times are stored as the text found in the file; they are not parsed, so a malformed
        // one raises no warning here.
        return AddValueParam(group, QStringLiteral("READY_FOR_CONN_TIME"),
                             QStringLiteral("Ready for Connection Time (ms)"), readyTime) &&
                       AddValueParam(group, QStringLiteral("CIP_CONN_TIME"),
                                     QStringLiteral("CIP Connection Time (ms)"), connectionTime)
                   ? 1
                   : 0;
    });
}

int CAnalyzeEDS::QuickConnOriginator()
{
    return Guarded("QuickConnOriginator", [&] {
        if (!m_pCurrentGroup)
            return 1;
        const QString key = NumberedKey();
        const QString originationTime = Token(3);
        // Only the display name is built from the entry's number, for example "EtherNet/IP Quick
        // Connect Originator 1"; the group is found under the numbered key.
        const QString name = KelFormat(QStringLiteral("EtherNet/IP Quick Connect Originator %s"), Token(1));
        auto* group =
            static_cast<CAppParamGroup*>(AddTo(m_pCurrentGroup, key, std::make_unique<CAppParamGroup>(name)));
        if (!group)
            return 0;
        return AddValueParam(group, QStringLiteral("CONN_ORI_TIME"),
                             QStringLiteral("Connection Origination Time (ms)"), originationTime)
                   ? 1
                   : 0;
    });
}

// Reads pairs of a number and its text into a hidden enumeration. Unlike ReadEnum, which stores
// values unparsed, it needs each number to be readable and followed by a text.
int CAnalyzeEDS::ReadFixed()
{
    return Guarded("ReadFixed", [&] {
        if (!m_pCurrentGroup)
            return 1;
        if (!CheckEquals(2))
            return 0;
        const QString key = NumberedKey();
        auto param = std::make_unique<CAppParamEnumSingle>(key);
        param->ModifyFlags(0, CAppParam::FLAG_HIDDEN);
        for (int i = 3; i < m_listArg.size(); i += 2) {
            int errorId = 0;
            const quint32 value = NumberOf(m_listArg.at(i), 0, errorId);
            // With the fields 1, "A", 2 there are six tokens: the pair at 3 is added, but at 5 the
            // text would be token 6, so the entry is refused. The parameter is not in the group
            // yet, so nothing of it remains.
            if (errorId != 0 || i + 1 >= m_listArg.size()) {
                m_strMessage = KelFormat(eds::Text(kFixedValues), key);
                return 0;
            }
            param->AddEntry(value, m_listArg.at(i + 1));
        }
        return AddTo(m_pCurrentGroup, key, std::move(param)) ? 1 : 0;
    });
}
