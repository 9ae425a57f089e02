#pragma once
// Reads one EDS file (bracketed sections of "keyword = value, value, ...;"
// entries) into a tree of parameters under a device group: one child group
// per known section, one parameter or group per known entry. The keyword
// table of the device library says which sections and entries are known and
// which reader handles each; everything else is skipped. Any failure is
// reported to the host with the file's name (and the line of the statement)
// and makes the analysis answer 0.

#include "CEdsKeyword.h"

#include "CAppVariant.h"

#include <QFile>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

class CAppParam;
class CAppParamGroup;
class CUserParamEnumSingleEIP;
class CUserParamNumericEIP;

class CAnalyzeEDS
{
public:
    // Analysis modes of Init.
    enum { MODE_FULL = 1, MODE_FAST = 2 };
    // The unit in which the file is read.
    static constexpr int kReadBufferSize = 16384;
    // Reader types run from 0 (section header) to this one.
    static constexpr qint32 kLastReaderType = 18;
    // The slots of the table of short tokens that statements share.
    static constexpr size_t kSharedTokenSlots = 509;

    CAnalyzeEDS();
    ~CAnalyzeEDS();
    CAnalyzeEDS(const CAnalyzeEDS&) = delete;
    CAnalyzeEDS& operator=(const CAnalyzeEDS&) = delete;

    // Loads the keyword table of the mode (MODE_FULL or MODE_FAST) once per
    // object: 1 on success or when already loaded, 0 after a message box.
    int Init(int mode);
    // Analyses the file into the device group: 1 on success, 0 after the
    // failure was reported. *warning (when given) ends 1 when a warning was
    // reported.
    int Run(const QString& path, CAppParamGroup* device, int* warning = nullptr);
    // Deletes the keyword table and closes the file; stays initialised.
    void Clear();

    // The text of the last error or warning.
    QString GetMessage() const { return m_strMessage; }
    // The part of the path after its last "/".
    QString GetFileName() const { return m_strFileName; }

    // The steps of an analysis. They are reached from outside only by the
    // tests and the fuzz targets, which drive the reader on byte fixtures.

    // Run's reset: counters, flags and buffer; the keyword table stays.
    void ResetRunState();
    // Opens the file for reading from its start: 1, or 0 when it cannot be.
    int OpenFile(const QString& path);
    void CloseFile();
    // The next byte of the file, 0 at its end (a zero byte ends it too).
    int GetChar()
    {
        if (m_nBufferPos >= m_nBufferSize && !Refill())
            return 0;
        return static_cast<unsigned char>(m_Buffer[static_cast<size_t>(m_nBufferPos++)]);
    }
    // Reads the next statement into the token list: 1, or 0 at the end of
    // the input (the tokens of that last call still form a statement).
    int GetArg();
    // Stores the token being assembled; see GetArg.
    void AddValue(bool first, QChar separator = QChar());
    // Replaces the escape sequences of a closed string in the token text.
    void ManageEscapeSequence();
    // The keyword record of the current statement, or null when unknown.
    CEdsKeyword* FindKey();
    const QStringList& GetTokens() const { return m_listArg; }
    int GetLine() const { return m_nLine; }
    CAppParamGroup* GetCurrentSection() const { return m_pCurrentGroup; }

    // The readers, one per reader type; 1 success, 0 failure.
    int ReadGroupStart();
    int ReadParamString();
    int ReadParamNumeric();
    int ReadParamStringIncrement();
    int ReadWidth();
    int ReadQuery();
    int ReadTSpec();
    int QuickConnTarget();
    int QuickConnOriginator();
    int ReadFixed();
    // The readers whose entries become objects of the EDS model.
    int ReadParamPort();
    int ReadConfigParam();
    int ReadEnumDeviceNet();
    int ReadEnum();
    int ReadGroup();
    int ReadConnexion();
    int ReadAssem();
    int ReadVariant();
    int ReadRack();
    int ReadProx();

    // The end of an analysis.
    // Merges the enumerations into their parameters; 1, or 0 when merging
    // stopped (the analysis goes on).
    int OnEDSEnd();
    int EndCheckEnum();
    int SetEDSType(CAppParamGroup* device);
    int CheckRequiredKey(CAppParamGroup* device);
    CAppParam* TestParam(const QString& key, CAppParamGroup* parent, const QString& fileName);
    int EndCheckNumericSize(const QString& key, quint32 largest);
    // Copies the rack-optimization entries of the device's adapter family
    // from the library's template; a failure is reported.
    void AddRackOptConnection(CAppParamGroup* device);
    // 1 when nothing was to be done or the copies were made, 0 on failure.
    int AddRackOptTS(CAppParamGroup* device);

private:
    using Reader = int (CAnalyzeEDS::*)();

    // Runs the body; any exception is reported with string 11237 and the
    // method's name, and the method answers 0.
    template <typename Body> int Guarded(const char* method, Body body)
    {
        try {
            return body();
        } catch (...) {
            ReportUnexpected(method);
            return 0;
        }
    }
    void ReportUnexpected(const char* method);

    using EnumPairs = std::vector<std::pair<quint32, QString>>;

    int InitTable(int mode);
    // Takes a copy of the other analyser's keyword table and mode.
    void ShareTable(const CAnalyzeEDS& other);
    int RunAnalysis(const QString& path, CAppParamGroup* device, int* warning);
    // One statement through the minimum-token check and its reader.
    int DispatchStatement();
    // Run's end: naming, classification, required keys; 1, or 0 once the
    // failure was reported.
    int CloseAnalysis();
    int FailRun(unsigned textId, bool withLine);
    bool Refill();
    // Appends bytes of the file, read as Latin-1, to the token text.
    void AppendBytesToToken(const char* bytes, int count);
    // Appends the byte just read (one of the run) and the bytes after it
    // that the reader would only append one by one: unquoted ones
    // (AppendPlainRun) or quoted ones (AppendQuotedRun). Both stop at the
    // buffer's end; the next byte goes through the reader's rules again.
    void AppendPlainRun();
    void AppendQuotedRun();
    // Appends the byte just read and the bytes after it up to the end.
    void AppendRunTo(int end);
    // Skips the blanks that follow outside quotes: true when a tab was
    // among them.
    bool SkipBlankRun();
    // Skips the rest of a comment up to its line end or a zero byte, which
    // stay to be read.
    void SkipCommentRest();
    // A token of the text: a short one shared with an earlier token of the
    // same text when the table of shared tokens has it.
    QString MakeToken(const char* text, qsizetype size);
    // Empties the token text and keeps its buffer.
    void ClearToken()
    {
        m_strToken.clear();
        m_bTokenHasBackslash = false;
    }

    // The token at the index; a missing token raises.
    const QString& Token(int index) const;
    // Whether the token at the index is "=", or else the message is set.
    bool CheckEquals(int index);
    // The display text of the current keyword.
    QString KeywordText() const;
    // Token 0 and, for a numbered keyword, token 1.
    QString NumberedKey() const { return Token(0) + Token(1); }
    // Adds the parameter to the group under the key; a refusal deletes it,
    // sets "Memory error." and answers null.
    CAppParam* AddTo(CAppParamGroup* group, const QString& key, std::unique_ptr<CAppParam> param);
    CAppParam* AddValueParam(CAppParamGroup* group, const QString& key, const QString& name,
                             const QString& value);
    CAppParam* AddChild(CAppParamGroup* group, const QString& key, const QString& name,
                        const CAppVariant& value);
    // "Value<pair>" or "Text<pair>"; the keys of the first pairs are made
    // once per analyser.
    QString PairKey(int pair, bool text);
    // "Value<pair>" and "Text<pair>" of an enumeration group.
    bool AddPair(CAppParamGroup* group, int pair, const CAppVariant& value, const QString& text);
    // A variant, rack or proxy entry: added, then filled; a refusal sets the
    // message to the text of the id the filling gave.
    int ReadKeyingEntry(std::unique_ptr<CAppParam> entry, const std::function<int(CAppParam*, int&)>& fill);
    // One "EnumN" of Params into "ParamN"; 0 when merging is to stop.
    int MergeEnumeration(CAppParamGroup* params, const QString& enumKey);
    // The pairs of an enumeration group: as its reader built them when the
    // group still holds just those, else looked up by key.
    EnumPairs PairsToMerge(CAppParamGroup* enumeration);
    // The entries of a bit string: one per bit of its range, named by the
    // enumeration where it names the bit.
    bool AddBitEntries(CUserParamNumericEIP* numeric, const EnumPairs& pairs,
                       CUserParamEnumSingleEIP& merged);
    CAppParam* AddNumericParam(CAppParamGroup* group, const QString& key, const QString& name,
                               const QString& text);

    std::unique_ptr<QFile> m_pFile;
    std::unordered_map<QString, std::unique_ptr<CEdsKeyword>> m_mapKeyword;
    std::array<Reader, kLastReaderType + 1> m_Readers{};
    bool m_bWarning = false;
    int m_nLastResult = 1;
    QStringList m_listArg;
    CEdsKeyword* m_pCurrentKeyword = nullptr;
    int m_nLine = 0;
    // The token being assembled, in the file's Latin-1 bytes (plain
    // storage: it grows and empties once per token).
    std::string m_strToken;
    std::array<QString, kSharedTokenSlots> m_sharedTokens;
    // The value and text of each pair of the enumeration groups read in
    // this run, by group.
    using ReadPairs = std::vector<std::pair<CAppVariant, QString>>;
    std::unordered_map<const CAppParamGroup*, ReadPairs> m_readPairs;
    // "Value0", "Text0", "Value1", ... as PairKey made them.
    static constexpr int kKeptPairKeys = 1024;
    std::vector<QString> m_pairKeys;
    bool m_bTokenHasBackslash = false;
    QString m_strPath;
    QString m_strFileName;
    QStringList m_listPending;
    int m_nBufferPos = 0;
    int m_nBufferSize = 0;
    std::unique_ptr<char[]> m_Buffer;
    CAppParamGroup* m_pDevice = nullptr;
    CAppParamGroup* m_pCurrentGroup = nullptr;
    bool m_bPort = false;
    bool m_bEnumPar = false;
    bool m_bInit = false;
    QString m_strMessage;
    int m_nMode = 0;
    int m_nSectionCount = 0;
    int m_nSectionCountdown = 0;
    // The section keywords opened in this run: a repeated header does not
    // count down again.
    std::unordered_set<const CEdsKeyword*> m_openedSections;
    // Exceptions reported so far (a failed read ends the run as a failure).
    int m_nUnexpected = 0;
};
