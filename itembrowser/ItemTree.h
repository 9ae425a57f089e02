#pragma once
// The items of the current configuration as one tree of framework
// parameter groups: the topic list holds a group per active topic (board,
// channel, equipment number, activation, refresh period and its modules),
// each module its tag name root, sizes, offsets and items, each item its
// IEC address ("Syntaxe") and offset. Beside it, the topic key lists keep
// per topic the key paths of its items in reading order. Every field
// parameter carries display flag 2.

#include "CAppParamGroup.h"

#include <QString>

#include <cstdint>

class CAppParamListKey;

namespace itembrowser {

// Keys of the tree.
namespace key {
inline const QString kCard = QStringLiteral("Card");
inline const QString kChan = QStringLiteral("Chan");
inline const QString kEquip = QStringLiteral("Equip");
inline const QString kActif = QStringLiteral("Actif");
inline const QString kRefreshPeriod = QStringLiteral("RefreshPeriod");
inline const QString kListModule = QStringLiteral("ListModule");
inline const QString kTagNameRoot = QStringLiteral("TagNameRoot");
inline const QString kOutputSize = QStringLiteral("OutputSize");
inline const QString kInputSize = QStringLiteral("InputSize");
inline const QString kOffsetInput = QStringLiteral("OffsetInput");
inline const QString kOffsetOutput = QStringLiteral("OffsetOutput");
inline const QString kListItem = QStringLiteral("ListItem");
inline const QString kSyntaxe = QStringLiteral("Syntaxe");
inline const QString kOffset = QStringLiteral("Offset");
} // namespace key

// What the store's records give a topic, a module and an item; a missing
// element leaves its field empty or 0.
struct TopicValues
{
    QString name;
    uint32_t equip = 0;
    uint32_t actif = 0;
    uint32_t refreshPeriod = 0;
};

struct ModuleValues
{
    QString tagNameRoot;
    QString id;
    uint32_t inputSize = 0;
    uint32_t outputSize = 0;
};

struct ItemValues
{
    QString name;
    QString syntaxe;
    uint32_t offset = 0;
};

class ItemTree
{
public:
    ItemTree();
    ItemTree(const ItemTree&) = delete;
    ItemTree& operator=(const ItemTree&) = delete;

    CAppParamGroup& TopicList() { return m_topicList; }
    CAppParamGroup& TopicKeyLists() { return m_topicKeyLists; }

    // Gives the topic list its name and help.
    void NameTopicList();

    // A topic group, not yet stored.
    static std::unique_ptr<CAppParamGroup> NewTopic(const TopicValues& values, int board, int channel);
    // Stores the topic under its name with an empty key list: the stored
    // group, or null when its name cannot be a key of the list (empty,
    // holding a backslash, or taken); the group is then deleted.
    CAppParamGroup* AddTopic(std::unique_ptr<CAppParamGroup> topic, const QString& name);
    // A module in the topic's module list, at the given offsets; null as
    // for a topic.
    static CAppParamGroup* AddModule(CAppParamGroup& topic, const ModuleValues& values, uint32_t offsetInput,
                                     uint32_t offsetOutput);
    // An item in the module's item list, its key path appended to the key
    // list; null as for a topic.
    static CAppParamGroup* AddItem(CAppParamGroup& module, CAppParamListKey& keyList,
                                   const ItemValues& values);

    // Lookups by key (any case); null when absent.
    CAppParamGroup* FindTopic(const QString& name);
    CAppParamListKey* FindKeyList(const QString& topic);
    static CAppParamGroup* ChildGroup(CAppParamGroup& group, const QString& key);
    // The item group of a key path of the key lists, or null when it no
    // longer names one.
    CAppParamGroup* ResolveItem(const QString& path);

    // The index-th child of a group, or null.
    static CAppParam* ChildAt(const CAppParamGroup& group, unsigned index);
    // A child's value as a signed or unsigned number, or as text; 0 or empty
    // when absent.
    static int32_t Number(CAppParamGroup& group, const QString& key);
    static QString Text(CAppParamGroup& group, const QString& key);

private:
    CAppParamGroup m_topicList;
    CAppParamGroup m_topicKeyLists;
};

} // namespace itembrowser
