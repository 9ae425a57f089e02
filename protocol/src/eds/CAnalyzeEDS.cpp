/*
 * Loads a keyword table from the device library and then runs EDS files through it, one statement
 * at a time. Init has to succeed before Run. For each statement GetArg fills the token list,
 * FindKey looks up the first token and DispatchStatement calls the reader of that keyword's type;
 * after the last one CloseAnalysis names, classifies and checks the device group. The steps share
 * the token list, the current keyword, the device and m_strMessage, which carries the detail of a
 * failure to whoever reports it. Exceptions end in Guarded, which reports them and answers 0.
 */
#include "CAnalyzeEDS.h"

#include "EdsAnalysisHost.h"

#include "UserDeviceQueries.h"

#include "CAppException.h"
#include "CAppFormat.h"
#include "CAppLog.h"
#include "CAppParamGroup.h"
#include "CAppParamValue.h"

namespace {

constexpr unsigned kBadPointer = 11626;
constexpr unsigned kBadAnalyzeType = 11111;
constexpr unsigned kRootNotFound = 11070;
constexpr unsigned kKeywordGroupNotFound = 11071;
constexpr unsigned kCannotOpen = 11072;
constexpr unsigned kStatementFailed = 11073;
constexpr unsigned kTooFewTokens = 11074;
constexpr unsigned kInitFirst = 11077;
constexpr unsigned kWarningAtLine = 11063;
constexpr unsigned kUnexpected = 11237;
constexpr unsigned kNotClassified = 11306;

// The fewest tokens a statement of each reader type needs: the keyword, the
// number cut off it, "=" and the fields the reader cannot do without.
constexpr std::array<qint32, CAnalyzeEDS::kLastReaderType + 1> kMinimumTokens{1, 3, 3, 3, 3, 3, 3, 5, 5, 5,
                                                                              5, 5, 5, 3, 3, 4, 5, 4, 4};

// The reader type a keyword table entry gives: its value as a signed
// number, -1 when it has none.
qint32 ReaderTypeOf(CAppParam* entry)
{
    // A null entry fails the cast as well and gives -1, which InitTable skips.
    auto* value = dynamic_cast<CAppParamValue*>(entry);
    if (!value)
        return -1;
    const CAppVariant variant = value->GetVariant();
    return variant.IsEmpty() ? -1 : variant.ToLong();
}

} // namespace

CAnalyzeEDS::CAnalyzeEDS() : m_Buffer(new char[kReadBufferSize])
{
    // The index is the reader type stored in the keyword table and also the index into
    // kMinimumTokens, so the three must change together. Type 16, for example, goes to
    // QuickConnTarget and needs five tokens.
    m_Readers[0] = &CAnalyzeEDS::ReadGroupStart;
    m_Readers[1] = &CAnalyzeEDS::ReadParamString;
    m_Readers[2] = &CAnalyzeEDS::ReadParamNumeric;
    m_Readers[3] = &CAnalyzeEDS::ReadParamStringIncrement;
    m_Readers[4] = &CAnalyzeEDS::ReadParamPort;
    m_Readers[5] = &CAnalyzeEDS::ReadConfigParam;
    m_Readers[6] = &CAnalyzeEDS::ReadEnum;
    m_Readers[7] = &CAnalyzeEDS::ReadGroup;
    m_Readers[8] = &CAnalyzeEDS::ReadConnexion;
    m_Readers[9] = &CAnalyzeEDS::ReadAssem;
    m_Readers[10] = &CAnalyzeEDS::ReadVariant;
    m_Readers[11] = &CAnalyzeEDS::ReadRack;
    m_Readers[12] = &CAnalyzeEDS::ReadProx;
    m_Readers[13] = &CAnalyzeEDS::ReadWidth;
    m_Readers[14] = &CAnalyzeEDS::ReadQuery;
    m_Readers[15] = &CAnalyzeEDS::ReadTSpec;
    m_Readers[16] = &CAnalyzeEDS::QuickConnTarget;
    m_Readers[17] = &CAnalyzeEDS::QuickConnOriginator;
    m_Readers[18] = &CAnalyzeEDS::ReadFixed;
    ResetRunState();
}

CAnalyzeEDS::~CAnalyzeEDS()
{
    Clear();
}

void CAnalyzeEDS::Clear()
{
    m_mapKeyword.clear();
    // The current keyword points into the map just emptied, so it must not outlive it.
    m_pCurrentKeyword = nullptr;
    m_nSectionCount = 0;
    m_listArg.clear();
    CloseFile();
}

int CAnalyzeEDS::Init(int mode)
{
    return Guarded("Init", [&] { return InitTable(mode); });
}

int CAnalyzeEDS::InitTable(int mode)
{
    // A second call keeps the table already loaded, even when it asks for the other mode.
    if (m_bInit)
        return 1;
    m_nMode = mode;
    QString groupName;
    if (mode == MODE_FULL) {
        groupName = QStringLiteral("KEY_EDS_LIST_FULL");
    } else if (mode == MODE_FAST) {
        groupName = QStringLiteral("KEY_EDS_LIST_FAST");
    } else {
        eds::MessageBox(eds::Text(kBadAnalyzeType));
        return 0;
    }
    // Drops what an attempt broken off by an exception may have left, so that the section count
    // starts from 0 again.
    Clear();
    EdsAnalysisHost* host = EdsAnalysisHost::GetPtr();
    CAppParamGroup* root = host ? host->GetLibraryRootGroup() : nullptr;
    if (!root) {
        eds::MessageBox(eds::Text(kRootNotFound));
        return 0;
    }
    CAppParamGroup* table = nullptr;
    if (!root->GetAt<CAppParamGroup>(groupName, table)) {
        m_strMessage = KelFormat(eds::Text(kKeywordGroupNotFound), groupName);
        eds::MessageBox(m_strMessage);
        return 0;
    }
    CAppKeyPosition position = table->GetStartPosition();
    while (position) {
        CAppParam* entry = table->GetNextPtr(position);
        if (!entry)
            continue;
        const qint32 type = ReaderTypeOf(entry);
        // Keeps the type a valid index for m_Readers and kMinimumTokens: 18 is accepted, 19 is
        // skipped.
        if (type < 0 || type > kLastReaderType)
            continue;
        QString text = entry->GetName();
        if (text.isEmpty())
            text = entry->GetKey();
        // Type 0 is a section header; the total seeds the countdown in ResetRunState.
        if (type == 0)
            ++m_nSectionCount;
        m_mapKeyword[entry->GetKey()] = std::make_unique<CEdsKeyword>(
            text, entry->GetKey(), type, kMinimumTokens[static_cast<size_t>(type)]);
    }
    // Set only once the whole table is read. An exception before this point leaves the object
    // uninitialised, and Init can be tried again.
    m_bInit = true;
    return 1;
}

// Copies the records themselves, because each map owns its own. The other analyser must be a
// different object: Clear would empty the source first.
void CAnalyzeEDS::ShareTable(const CAnalyzeEDS& other)
{
    Clear();
    for (const auto& [key, keyword] : other.m_mapKeyword)
        m_mapKeyword[key] = std::make_unique<CEdsKeyword>(*keyword);
    m_nSectionCount = other.m_nSectionCount;
    m_nMode = other.m_nMode;
    m_bInit = other.m_bInit;
}

// Leaves m_nUnexpected and m_listPending alone. The first is only compared before and after a
// read, the second is emptied by RunAnalysis.
void CAnalyzeEDS::ResetRunState()
{
    m_nLine = 0;
    m_bWarning = false;
    m_nLastResult = 1;
    m_strMessage.clear();
    m_nBufferPos = 0;
    m_nBufferSize = 0;
    m_pCurrentGroup = nullptr;
    m_bPort = false;
    m_bEnumPar = false;
    m_pDevice = nullptr;
    m_nSectionCountdown = m_nSectionCount;
    m_openedSections.clear();
    m_readPairs.clear();
}

int CAnalyzeEDS::OpenFile(const QString& path)
{
    // Closing first means that a failed open leaves no file and an empty buffer, from which
    // GetChar answers 0.
    CloseFile();
    auto file = std::make_unique<QFile>(path);
    // The analyser reads in blocks of its own: the device's buffer would
    // only copy them once more.
    if (!file->open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return 0;
    m_pFile = std::move(file);
    m_nBufferPos = 0;
    m_nBufferSize = 0;
    return 1;
}

void CAnalyzeEDS::CloseFile()
{
    m_pFile.reset();
    m_nBufferPos = 0;
    m_nBufferSize = 0;
}

bool CAnalyzeEDS::Refill()
{
    return Guarded("GetChar", [&] {
               // Emptied before the read, so after an end, an error or an exception GetChar finds
               // no stale bytes. The last block may be short: with full reads, 20000 bytes arrive
               // as 16384 and then 3616.
               m_nBufferPos = 0;
               m_nBufferSize = 0;
               if (!m_pFile)
                   return 0;
               const qint64 read = m_pFile->read(m_Buffer.get(), kReadBufferSize);
               if (read <= 0)
                   return 0;
               m_nBufferSize = static_cast<int>(read);
               return 1;
           }) != 0;
}

CEdsKeyword* CAnalyzeEDS::FindKey()
{
    CEdsKeyword* found = nullptr;
    Guarded("FindKey", [&] {
        // While m_bPort is set, any first token that starts with "Port", such as Port1 or Port2,
        // shares the one record stored as "Portx". Other tokens must match a key exactly.
        const QString& first = Token(0);
        auto entry = m_bPort && first.startsWith(QLatin1String("Port"))
                         ? m_mapKeyword.find(QStringLiteral("Portx"))
                         : m_mapKeyword.find(first);
        found = entry == m_mapKeyword.end() ? nullptr : entry->second.get();
        return 1;
    });
    m_pCurrentKeyword = found;
    return found;
}

int CAnalyzeEDS::Run(const QString& path, CAppParamGroup* device, int* warning)
{
    // The guard turns an exception into 0, so the clean-up below runs on that way out too.
    const int result = Guarded("Run", [&] { return RunAnalysis(path, device, warning); });
    // Whatever the outcome, the file is closed and framework messages stop
    // quoting this file.
    CloseFile();
    CAppLog::SetFileName(QString());
    CAppLog::SetParentName(QString());
    return result;
}

int CAnalyzeEDS::RunAnalysis(const QString& path, CAppParamGroup* device, int* warning)
{
    if (warning)
        *warning = 0;
    if (!m_bInit) {
        eds::MessageBox(eds::Text(kInitFirst));
        return 0;
    }
    m_strPath = path;
    m_strFileName = path.mid(path.lastIndexOf(u'/') + 1);
    CAppLog::SetFileName(m_strFileName);
    ResetRunState();
    // Tokens carried from a file that a missing ";" cut short must not start
    // this file's first statement.
    m_listPending.clear();
    // Raised, not returned: the guard in Run catches it, reports it and answers 0.
    if (!device)
        KEL_THROW(eds::Text(kBadPointer));
    m_pDevice = device;
    if (!OpenFile(path)) {
        m_strMessage = KelFormat(eds::Text(kCannotOpen), path);
        eds::Message(m_strMessage, 0);
        return 0;
    }
    for (;;) {
        m_bWarning = false;
        // GetArg answers 0 at the end of the input, and a read that raised looks the same to it. A
        // changed count tells them apart: the statement is then not dispatched and the run fails,
        // so a broken read does not pass for a complete file.
        const int unexpectedBefore = m_nUnexpected;
        const int more = GetArg();
        const int result = m_nUnexpected == unexpectedBefore ? DispatchStatement() : 0;
        m_nLastResult = result;
        // A warning alone does not stop the run; its flag and text are cleared so that the next
        // statement starts without them.
        if (m_bWarning) {
            eds::Message(KelFormat(eds::Text(kWarningAtLine), m_strFileName, m_nLine, m_strMessage), 1);
            m_bWarning = false;
            m_strMessage.clear();
            if (warning)
                *warning = 1;
        }
        if (!result)
            return FailRun(kStatementFailed, true);
        // Tested after the dispatch because the call that meets the end of the input may still
        // have delivered a statement.
        if (!more) {
            // Its stop does not end the analysis.
            OnEDSEnd();
            break;
        }
    }
    return CloseAnalysis();
}

int CAnalyzeEDS::DispatchStatement()
{
    if (m_listArg.isEmpty())
        return 1;
    CEdsKeyword* keyword = FindKey();
    if (!keyword)
        return 1;
    // Lets a reader rely on its required tokens. A type 7 statement needs five, so one with four
    // stops here and its first token is quoted in the message.
    if (m_listArg.size() < keyword->m_nMinArg) {
        m_strMessage = KelFormat(eds::Text(kTooFewTokens), m_listArg.first());
        return 0;
    }
    // A reader type without a reader in this build leaves its statements
    // unread, as an unknown keyword.
    const Reader reader = m_Readers[static_cast<size_t>(keyword->m_nType)];
    if (!reader)
        return 1;
    return (this->*reader)() ? 1 : 0;
}

int CAnalyzeEDS::CloseAnalysis()
{
    CAppParamValue* productName = nullptr;
    if (m_pDevice->GetAt<CAppParamValue>(QStringLiteral("Device\\ProdName"), productName))
        m_pDevice->SetName(productName->GetVariant().ToString());
    // Has to precede the checks below: a device that cannot be classified ends the run here,
    // without the required keys being looked at.
    if (!SetEDSType(m_pDevice))
        return FailRun(kNotClassified, false);
    FillCatalogFromDevice(m_pDevice);
    CloseFile();
    if (m_nMode != MODE_FAST)
        AddRackOptConnection(m_pDevice);
    if (!CheckRequiredKey(m_pDevice))
        m_nLastResult = 0;
    m_pDevice->ModifyFlags(CAppParam::FLAG_HIDDEN, 0);
    // The member is returned, not a plain 1, because TestParam sets it to 0 for a missing key
    // while CheckRequiredKey itself may still answer 1.
    return m_nLastResult;
}

// m_strMessage is both input and output: the detail left by the failed step is wrapped into the
// full text. The answer is 0 so that callers can return the call directly.
int CAnalyzeEDS::FailRun(unsigned textId, bool withLine)
{
    m_strMessage = withLine ? KelFormat(eds::Text(textId), m_strFileName, m_nLine, m_strMessage)
                            : KelFormat(eds::Text(textId), m_strFileName, m_strMessage);
    eds::Message(m_strMessage, 0);
    CloseFile();
    return 0;
}

void CAnalyzeEDS::ReportUnexpected(const char* method)
{
    // RunAnalysis compares this count around GetArg to notice an exception that Guarded has
    // already swallowed.
    ++m_nUnexpected;
    const QString name = QStringLiteral("CAnalyzeEDS::") + QLatin1String(method);
    eds::Message(KelFormat(eds::Text(kUnexpected), m_strFileName, name), 0);
}

// The reference points into the token list and holds only until that list changes. An index past
// the end raises, so a statement shorter than its reader expects ends in the nearest Guarded as a
// reported failure.
const QString& CAnalyzeEDS::Token(int index) const
{
    if (index < 0 || index >= m_listArg.size())
        KEL_THROW(QStringLiteral("Token %1 of a statement of %2 tokens").arg(index).arg(m_listArg.size()));
    return m_listArg.at(index);
}
