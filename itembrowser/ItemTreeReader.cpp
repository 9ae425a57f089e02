// The records of the stores, one by one into the tree.

#include "ItemTreeReader.h"

#include "ItemStorePair.h"
#include "ItemTree.h"

#include "CAppParamListKey.h"

namespace itembrowser {

namespace {

// Record names and element keys of the store.
const QString kHeaderRecord = QStringLiteral("HEADER");
const QString kBlockRecord = QStringLiteral("BLOCK");
constexpr char kNameKey[] = "m_szName";
constexpr char kEquipKey[] = "m_nEquip";
constexpr char kActiveKey[] = "m_bActif";
constexpr char kRefreshKey[] = "m_nRefreshPeriod";
constexpr char kRootKey[] = "m_szTagNameRoot";
constexpr char kModuleKey[] = "m_szIDModule";
constexpr char kInputKey[] = "m_nInputSize";
constexpr char kOutputKey[] = "m_nOutputSize";
constexpr char kSyntaxKey[] = "m_szSyntaxe";
constexpr char kOffsetKey[] = "m_dwOffset";

} // namespace

// Reading stops with false both at the end and on a format error, so IsEndOfFile tells a complete
// store from a broken one. After a failure, what was already added stays in the tree.
bool ItemTreeReader::ReadStore(ItemStorePair& store, int board, int channel)
{
    for (bool read = store.ReadFirstRecord(); read; read = store.ReadNextRecord())
        if (!ReadRecord(store, board, channel))
            return false;
    return store.IsEndOfFile();
}

bool ItemTreeReader::ReadRecord(ItemStorePair& store, int board, int channel)
{
    const QString name = store.RecordName();
    // Header records are passed over before GetB() is looked at, so they cannot start a topic. The
    // topic test in turn precedes the skip test, because an active topic record has to get through
    // to clear m_bSkip.
    if (name == kHeaderRecord)
        return true;
    if (store.GetB() == 0)
        return ReadTopic(store, board, channel);
    if (m_bSkip)
        return true;
    if (name == kBlockRecord)
        return ReadModule(store);
    return ReadItem(store);
}

bool ItemTreeReader::ReadTopic(ItemStorePair& store, int board, int channel)
{
    TopicValues values;
    if (!store.GetString(kNameKey, values.name) || !store.GetDWord(kEquipKey, values.equip) ||
        !store.GetDWord(kActiveKey, values.actif) || !store.GetDWord(kRefreshKey, values.refreshPeriod))
        return false;
    m_dwInputSum = 0;
    m_dwOutputSum = 0;
    auto topic = ItemTree::NewTopic(values, board, channel);
    // For an inactive topic, m_pTopic and m_pKeyList still point at the previous one; m_bSkip
    // keeps the records that follow from landing there. The name is not checked on this path, so
    // an inactive duplicate is no failure.
    if (values.actif == 0) {
        m_bSkip = true;
        return true;
    }
    // A topic record leaves the current module as it was.
    CAppParamGroup* stored = m_tree.AddTopic(std::move(topic), values.name);
    // A topic name that is already in the tree, whatever its case, ends the reading here.
    if (!stored)
        return false;
    m_pTopic = stored;
    m_pKeyList = m_tree.FindKeyList(values.name);
    m_bSkip = false;
    return m_pKeyList != nullptr;
}

bool ItemTreeReader::ReadModule(ItemStorePair& store)
{
    ModuleValues values;
    if (!store.GetString(kRootKey, values.tagNameRoot) || !store.GetString(kModuleKey, values.id) ||
        !store.GetDWord(kInputKey, values.inputSize) || !store.GetDWord(kOutputKey, values.outputSize))
        return false;
    if (!m_pTopic)
        return false;
    // The offsets are the sums before this module: input sizes 16 and 8 give offsets 0 and 16 and
    // leave 24 for the next one. The sums grow only once the module is stored.
    CAppParamGroup* module = ItemTree::AddModule(*m_pTopic, values, m_dwInputSum, m_dwOutputSum);
    if (!module)
        return false;
    m_dwInputSum += values.inputSize;
    m_dwOutputSum += values.outputSize;
    m_pModule = module;
    return true;
}

bool ItemTreeReader::ReadItem(ItemStorePair& store)
{
    ItemValues values;
    if (!store.GetString(kNameKey, values.name) || !store.GetString(kSyntaxKey, values.syntaxe) ||
        !store.GetDWord(kOffsetKey, values.offset))
        return false;
    if (!m_pModule || !m_pKeyList)
        return false;
    // An empty name or one repeated within the module gives null, and the resulting false ends
    // ReadStore.
    return ItemTree::AddItem(*m_pModule, *m_pKeyList, values) != nullptr;
}

} // namespace itembrowser
