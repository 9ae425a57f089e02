#pragma once
// Reads the item stores of the configuration's boards and channels into the
// tree, in file order: "HEADER" is skipped, a record whose second header
// word is 0 starts a topic (an inactive one is skipped with what follows it
// up to the next topic), "BLOCK" adds a module to the current topic and any
// other record an item to the current module. The current topic, module
// and skip state carry over from one store to the next.

#include <QString>

#include <cstdint>

class CAppParamGroup;
class CAppParamListKey;
class ItemStorePair;

namespace itembrowser {

class ItemTree;

class ItemTreeReader
{
public:
    explicit ItemTreeReader(ItemTree& tree) : m_tree(tree) {}

    // Reads every record of an opened store of the board and channel: false
    // on a damaged record or one the tree cannot hold (a module before any
    // topic, an item before any module, a name that is no free key), after
    // which the records read so far stay in the tree.
    bool ReadStore(ItemStorePair& store, int board, int channel);

private:
    bool ReadRecord(ItemStorePair& store, int board, int channel);
    bool ReadTopic(ItemStorePair& store, int board, int channel);
    bool ReadModule(ItemStorePair& store);
    bool ReadItem(ItemStorePair& store);

    ItemTree& m_tree;
    CAppParamGroup* m_pTopic = nullptr;
    CAppParamGroup* m_pModule = nullptr;
    CAppParamListKey* m_pKeyList = nullptr;
    bool m_bSkip = false;
    uint32_t m_dwInputSum = 0;
    uint32_t m_dwOutputSum = 0;
};

} // namespace itembrowser
