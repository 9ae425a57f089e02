// Start-up and the building of the tree.

#include "CVemoSymbApp.h"

#include "ItemBrowserHost.h"
#include "ItemBrowserTexts.h"
#include "ItemStorePair.h"
#include "ItemStoreNames.h"
#include "ItemTreeReader.h"

#include "CAppDynamic.h"
#include "PrivateProfile.h"

namespace itembrowser {

namespace {

const QString kStoreBase = QStringLiteral("ConfTag");
const QString kSettingsFile = QStringLiteral("configuration.ini");
const QString kSettingsSection = QStringLiteral("Configuration");
const QString kModuleTypeKey = QStringLiteral("Module_type");
const QString kChannelCountKey = QStringLiteral("Number_of_Channel");
// Passed as the default for a missing key, so a key that is missing and one that literally says
// "absent" are treated alike.
const QString kAbsent = QStringLiteral("absent");
// The values are read into 100 bytes.
constexpr qsizetype kValueBytes = 100;

QString ReadSetting(const QString& file, const QString& key)
{
    return korvo::profile::readProfileString(file, kSettingsSection, key, kAbsent, kValueBytes);
}

} // namespace

// Only keeps the folder. The configuration and the library are not touched until Start.
CVemoSymbApp::CVemoSymbApp(QString iecFolder) : m_strIecFolder(std::move(iecFolder)) {}

CVemoSymbApp::~CVemoSymbApp()
{
    ExitInstance();
}

// Boards count from 1, so slot 0 of the array stays unused. Any other number gives 0 channels,
// which makes a loop over the channels run zero times.
uint8_t CVemoSymbApp::ChannelCount(int board) const
{
    return board >= 1 && board <= kMaxBoards ? m_channelCounts[size_t(board)] : 0;
}

bool CVemoSymbApp::Start()
{
    // Failed is a state of its own, so a failed start is not mistaken for one that has not run
    // yet.
    if (m_startState == StartState::NotStarted)
        m_startState = InitInstance() ? StartState::Started : StartState::Failed;
    return m_startState == StartState::Started;
}

bool CVemoSymbApp::InitInstance()
{
    InitAppConfigLib();
    ReadConfigurationType();
    // A missing library and a missing function each have their own box. Either way start-up ends
    // here and the browser has no validator to call.
    switch (m_iec.Load(m_strIecFolder)) {
    case IecLibrary::LoadResult::Loaded:
        break;
    case IecLibrary::LoadResult::LibraryMissing:
        CurrentItemBrowserHost().ShowMessage(QString::fromUtf16(kIecMissingText),
                                             QString::fromUtf16(kIecMissingCaption), browserbox::kOk);
        return false;
    case IecLibrary::LoadResult::SymbolMissing:
        CurrentItemBrowserHost().ShowMessage(QString::fromUtf16(kSymbolMissingText),
                                             QString::fromUtf16(kSymbolMissingCaption), browserbox::kOk);
        return false;
    }
    m_bTreeBuilt = 0;
    return true;
}

// Can run after a failed start or none at all, because Unload does nothing to a library that is
// not loaded.
void CVemoSymbApp::ExitInstance()
{
    m_iec.Unload();
}

// Any module type but "absent" is one board, with one channel unless the
// channel count says otherwise.
void CVemoSymbApp::ReadConfigurationType()
{
    // Cleared before the file is read, so the early return below leaves no boards and BuildTree
    // then opens no store.
    m_nBoardCount = 0;
    m_channelCounts.fill(0);
    const QString file = itemstore::StoreFolderAnsi(itemstore::kConfigFolderParam) + kSettingsFile;
    if (ReadSetting(file, kModuleTypeKey) == kAbsent)
        return;
    m_nBoardCount = 1;
    m_channelCounts[1] = 1;
    const QString channels = ReadSetting(file, kChannelCountKey);
    // Counts are kept in one byte, so only the low 8 bits of the number remain: 16 stays 16, 300
    // becomes 44.
    if (channels != kAbsent)
        m_channelCounts[1] = uint8_t(korvo::profile::leadingNumber(channels) & 0xFF);
}

void CVemoSymbApp::BuildTreeIfNeeded()
{
    if (m_bTreeBuilt)
        return;
    // Set first: a failed build is not tried again.
    m_bTreeBuilt = 1;
    BuildTree();
}

// Reads the stores board by board into the one tree. What was read before a failure stays in the
// tree, and the caller has already marked it as built.
void CVemoSymbApp::BuildTree()
{
    m_tree.NameTopicList();
    ItemTreeReader reader(m_tree);
    bool failed = false;
    try {
        // Boards run from 1 but channels from 0: one board with two channels opens the stores (1,
        // 0) and (1, 1). Both loops test the flag, so a failed read ends the whole walk and not
        // just the current board.
        for (int board = 1; board <= m_nBoardCount && !failed; ++board)
            for (int channel = 0; channel < ChannelCount(board) && !failed; ++channel) {
                ItemStorePair store;
                // A store that cannot be opened is left out without a word.
                if (!store.Open(kStoreBase, board, channel))
                    continue;
                // Unlike a store that does not open, one that opens but cannot be read counts as a
                // failure.
                failed = !reader.ReadStore(store, board, channel);
                store.Reset();
            }
    } catch (...) {
        // An exception goes no further than this and is reported like a failed read.
        failed = true;
    }
    // Shown after the loops, so the user sees one box at most.
    if (failed)
        CurrentItemBrowserHost().ShowMessage(QString::fromUtf16(kReadingProblemText),
                                             QString::fromUtf16(kLibraryCaption), browserbox::kOk);
}

} // namespace itembrowser
