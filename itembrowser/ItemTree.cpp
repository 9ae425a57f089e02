// Building the groups of the tree and finding them again.

#include "ItemTree.h"

#include "CAppParamListKey.h"
#include "CAppParamNumeric.h"
#include "CAppParamValue.h"

#include <limits>
#include <memory>

namespace itembrowser {

namespace {

// Builds the tree of topics, modules and items from framework parameter groups and finds groups in
// it again. NewTopic makes a topic and AddTopic stores it; AddModule then fills its module list
// and AddItem a module's item list, so the work goes from the top down. These three store through
// Store, which refuses a name that cannot be a key. AddItem also notes the item's path in a key
// list, and ResolveItem later turns such a path back into the group.
constexpr quint32 kDisplayFlag = 2;
constexpr unsigned kUnsigned8 = CAppVariant::VT_UI1;
constexpr unsigned kUnsigned16 = CAppVariant::VT_UI2;
constexpr unsigned kUnsigned32 = CAppVariant::VT_UI4;

struct Limits
{
    uint32_t min;
    uint32_t max;
    uint32_t def;
};

// A value in the variant of its declared type; one beyond that type (a
// module of more than 255 bits) keeps its whole value as an unsigned
// 32-bit number rather than being cut.
CAppVariant VariantOf(unsigned type, uint32_t value)
{
    // With kUnsigned8, a size of 200 gives an 8-bit variant; 300 fails this test, does not match
    // the next type either, and ends as a 32-bit one.
    if (type == kUnsigned8 && value <= std::numeric_limits<quint8>::max())
        return CAppVariant(quint8(value));
    if (type == kUnsigned16 && value <= std::numeric_limits<quint16>::max())
        return CAppVariant(quint16(value));
    return CAppVariant(quint32(value));
}

void Field(CAppParamGroup& group, const QString& key, CAppParam* field)
{
    field->ModifyFlags(0, kDisplayFlag);
    group.SetAt(key, field);
}

// Builds a number field and stores it under the key. Limits are optional and go through VariantOf
// like the value; nothing here compares the value with them, so a caller that needs the range kept
// must check it.
void Numeric(CAppParamGroup& group, const QString& key, const QString& name, const QString& help,
             unsigned type, uint32_t value, const Limits* limits = nullptr)
{
    auto* numeric = new CAppParamNumeric(name);
    numeric->SetHelp(help);
    numeric->SetType(type);
    if (limits) {
        numeric->SetMinValue(VariantOf(type, limits->min));
        numeric->SetMaxValue(VariantOf(type, limits->max));
        numeric->SetDefaultValue(VariantOf(type, limits->def));
    }
    // Qualified so that the CAppParamValue setter runs even if CAppParamNumeric has one of its
    // own.
    numeric->CAppParamValue::SetVariant(VariantOf(type, value));
    Field(group, key, numeric);
}

void TextField(CAppParamGroup& group, const QString& key, const QString& name, const QString& value)
{
    auto* text = new CAppParamValue(name);
    text->SetVariant(CAppVariant(value));
    Field(group, key, text);
}

CAppParamGroup* List(CAppParamGroup& group, const QString& key, const QString& name)
{
    auto* list = new CAppParamGroup(name);
    group.SetAt(key, list);
    return list;
}

// The child under a key (any case), or null; a key holding a backslash
// names none, since it would be read as a path.
CAppParam* ChildOf(CAppParamGroup& group, const QString& key)
{
    if (key.isEmpty() || key.contains(u'\\'))
        return nullptr;
    CAppParam* child = nullptr;
    group.GetAt(key, child);
    return child;
}

// Whether a name can be a key of the group: a backslash would make it a
// path, and a taken key would leave the group out of the tree.
bool IsFreeKey(CAppParamGroup& group, const QString& name)
{
    if (name.isEmpty() || name.contains(u'\\'))
        return false;
    return ChildOf(group, name) == nullptr;
}

// Stores the group under its name; the group is deleted when it is not.
CAppParamGroup* Store(CAppParamGroup& parent, const QString& name, std::unique_ptr<CAppParamGroup> child)
{
    if (!IsFreeKey(parent, name))
        return nullptr;
    CAppParamGroup* raw = child.get();
    parent.SetAt(name, raw);
    // Whether SetAt took the child is read from its parent link. If the link is not to this
    // parent, the unique_ptr still owns the group and deletes it; releasing before this check
    // would leak a refused group.
    if (raw->GetParent() != &parent)
        return nullptr;
    child.release();
    return raw;
}

} // namespace

ItemTree::ItemTree() = default;

void ItemTree::NameTopicList()
{
    m_topicList.SetName(QStringLiteral("TopicList"));
    m_topicList.SetHelp(QStringLiteral("This is the list of all topics"));
}

std::unique_ptr<CAppParamGroup> ItemTree::NewTopic(const TopicValues& values, int board, int channel)
{
    // The group's own name is upper-cased, while AddTopic stores it under the key it is given,
    // which ItemTreeReader passes as the record spells it.
    auto topic = std::make_unique<CAppParamGroup>(values.name.toUpper());
    topic->SetHelp(QStringLiteral("This is a topic"));
    // The order is minimum, maximum, default: boards run from 1 to 8, and the refresh period below
    // from 50 to 60000 with 200 as its default.
    const Limits card{1, 8, 1};
    const Limits chan{0, 3, 0};
    const Limits equip{0, 255, 0};
    const Limits actif{0, 1, 1};
    const Limits refresh{50, 60000, 200};
    Numeric(*topic, key::kCard, QStringLiteral("Board"),
            QStringLiteral("This is the board number of the topic"), kUnsigned8, uint32_t(board), &card);
    Numeric(*topic, key::kChan, QStringLiteral("Chanel"),
            QStringLiteral("This is the chanel number of the topic"), kUnsigned8, uint32_t(channel), &chan);
    Numeric(*topic, key::kEquip, QStringLiteral("Equipment"),
            QStringLiteral("This is the equipment number of the topic"), kUnsigned8, values.equip, &equip);
    Numeric(*topic, key::kActif, QStringLiteral("Actif"),
            QStringLiteral("This parameter is the activation state of the topic"), kUnsigned8, values.actif,
            &actif);
    Numeric(*topic, key::kRefreshPeriod, QStringLiteral("Refresh period"),
            QStringLiteral("Refresh period of the topic"), kUnsigned32, values.refreshPeriod, &refresh);
    // The empty list has to be there from the start, since AddModule returns null for a topic
    // without it.
    List(*topic, key::kListModule, QStringLiteral("Modules list"));
    return topic;
}

CAppParamGroup* ItemTree::AddTopic(std::unique_ptr<CAppParamGroup> topic, const QString& name)
{
    // The key lists are checked before anything is stored, so a name already taken there cannot
    // leave a topic in the tree without a key list of its own.
    if (!IsFreeKey(m_topicKeyLists, name))
        return nullptr;
    CAppParamGroup* stored = Store(m_topicList, name, std::move(topic));
    if (!stored)
        return nullptr;
    auto* keyList = new CAppParamListKey();
    m_topicKeyLists.SetAt(name, keyList);
    return stored;
}

CAppParamGroup* ItemTree::AddModule(CAppParamGroup& topic, const ModuleValues& values, uint32_t offsetInput,
                                    uint32_t offsetOutput)
{
    CAppParamGroup* modules = ChildGroup(topic, key::kListModule);
    if (!modules)
        return nullptr;
    auto module = std::make_unique<CAppParamGroup>(values.id.toUpper());
    module->SetHelp(QStringLiteral("This is a module"));
    TextField(*module, key::kTagNameRoot, QStringLiteral("TagNameRoot"), values.tagNameRoot);
    Numeric(*module, key::kOutputSize, QStringLiteral("Output size"), QString(), kUnsigned8,
            values.outputSize);
    Numeric(*module, key::kInputSize, QStringLiteral("Input size"), QString(), kUnsigned8, values.inputSize);
    // ItemTreeReader passes running sums as offsets, so they can outgrow 16 bits: 65536 is then
    // held as a 32-bit variant.
    Numeric(*module, key::kOffsetInput, QStringLiteral("Offset Input"), QString(), kUnsigned16, offsetInput);
    Numeric(*module, key::kOffsetOutput, QStringLiteral("Offset Output"), QString(), kUnsigned16,
            offsetOutput);
    List(*module, key::kListItem, QStringLiteral("Items list"));
    return Store(*modules, values.id, std::move(module));
}

CAppParamGroup* ItemTree::AddItem(CAppParamGroup& module, CAppParamListKey& keyList, const ItemValues& values)
{
    CAppParamGroup* items = ChildGroup(module, key::kListItem);
    if (!items)
        return nullptr;
    auto item = std::make_unique<CAppParamGroup>(values.name);
    TextField(*item, key::kSyntaxe, QStringLiteral("Syntaxes"), values.syntaxe);
    Numeric(*item, key::kOffset, QStringLiteral("Offset"), QString(), kUnsigned32, values.offset);
    CAppParamGroup* stored = Store(*items, values.name, std::move(item));
    // The path is taken after storing, when the item has its place below the module, and a refused
    // item leaves no path in the key list.
    if (stored)
        keyList.InsertAfter(stored->GetPath(), nullptr);
    return stored;
}

CAppParamGroup* ItemTree::FindTopic(const QString& name)
{
    return ChildGroup(m_topicList, name);
}

CAppParamListKey* ItemTree::FindKeyList(const QString& topic)
{
    CAppParamListKey* list = nullptr;
    // ChildOf goes first because GetAt would read a backslash in the topic name as a path.
    if (ChildOf(m_topicKeyLists, topic))
        m_topicKeyLists.GetAt(topic, list);
    return list;
}

CAppParamGroup* ItemTree::ChildGroup(CAppParamGroup& group, const QString& key)
{
    CAppParam* child = ChildOf(group, key);
    return child ? child->GetGroup() : nullptr;
}

// A path such as T1\ListModule\M1\ListItem\I1 takes five steps down from the topic list. A step
// that finds no group gives null, and so does an empty path, which splits into one empty key.
CAppParamGroup* ItemTree::ResolveItem(const QString& path)
{
    // Keys hold no backslash, so the path splits into them whatever else
    // they hold (a dot in a device name included).
    CAppParamGroup* group = &m_topicList;
    for (const QString& key : path.split(u'\\')) {
        group = ChildGroup(*group, key);
        if (!group)
            return nullptr;
    }
    return group;
}

// Walks from the start: index 2 passes two children and returns the third. The position is null
// after the last child, so an index too large gives null. Each call repeats the walk, which makes
// a full scan by index quadratic.
CAppParam* ItemTree::ChildAt(const CAppParamGroup& group, unsigned index)
{
    CAppKeyPosition position = group.GetStartPosition();
    for (unsigned at = 0; position && at < index; ++at)
        group.GetNextPtr(position);
    return position ? group.GetNextPtr(position) : nullptr;
}

int32_t ItemTree::Number(CAppParamGroup& group, const QString& key)
{
    qint32 value = 0;
    group.GetValue(key, value);
    return value;
}

QString ItemTree::Text(CAppParamGroup& group, const QString& key)
{
    QString value;
    group.GetValue(key, value);
    return value;
}

} // namespace itembrowser
