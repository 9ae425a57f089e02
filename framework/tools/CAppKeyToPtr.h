#pragma once
// An ordered map from upper-case keys to objects: lookups go through a hash
// of the keys, the order of iteration through a list of the keys. With the
// auto-delete flag set it owns its objects.

#include <QHash>
#include <QString>

#include <memory>
#include <unordered_map>
#include <utility>

// One key in the order of iteration.
struct CAppKeyNode
{
    QString key;
    CAppKeyNode* previous = nullptr;
    std::unique_ptr<CAppKeyNode> next;
};

// A place in the order; null past the end.
using CAppKeyPosition = CAppKeyNode*;

namespace detail {

// The list of keys, each node owning the one after it.
class KeyList
{
public:
    KeyList() = default;
    KeyList(const KeyList&) = delete;
    KeyList& operator=(const KeyList&) = delete;
    ~KeyList() { Clear(); }

    CAppKeyPosition Head() const { return m_head.get(); }
    CAppKeyPosition Tail() const { return m_tail; }
    int Count() const { return m_count; }

    // Inserts after the node, or at the end when it is null.
    CAppKeyPosition InsertAfter(const QString& key, CAppKeyPosition after)
    {
        auto node = std::make_unique<CAppKeyNode>();
        node->key = key;
        CAppKeyNode* raw = node.get();
        if (!after)
            after = m_tail;
        if (!after) {
            node->next = std::move(m_head);
            if (node->next)
                node->next->previous = raw;
            m_head = std::move(node);
        } else {
            node->previous = after;
            node->next = std::move(after->next);
            if (node->next)
                node->next->previous = raw;
            after->next = std::move(node);
        }
        if (!raw->next)
            m_tail = raw;
        ++m_count;
        return raw;
    }

    // Inserts before the node, or at the start when it is null.
    CAppKeyPosition InsertBefore(const QString& key, CAppKeyPosition before)
    {
        if (!before)
            before = m_head.get();
        if (before && before->previous)
            return InsertAfter(key, before->previous);
        auto node = std::make_unique<CAppKeyNode>();
        node->key = key;
        CAppKeyNode* raw = node.get();
        node->next = std::move(m_head);
        if (node->next)
            node->next->previous = raw;
        else
            m_tail = raw;
        m_head = std::move(node);
        ++m_count;
        return raw;
    }

    void Remove(CAppKeyPosition node)
    {
        std::unique_ptr<CAppKeyNode>& owner = node->previous ? node->previous->next : m_head;
        if (node->next)
            node->next->previous = node->previous;
        else
            m_tail = node->previous;
        std::unique_ptr<CAppKeyNode> removed = std::move(owner);
        owner = std::move(removed->next);
        --m_count;
    }

    CAppKeyPosition Find(const QString& key) const
    {
        for (CAppKeyPosition node = Head(); node; node = node->next.get()) {
            if (node->key == key)
                return node;
        }
        return nullptr;
    }

    void Clear()
    {
        // Unlinked one by one, so that a long list does not recurse.
        while (m_head)
            m_head = std::move(m_head->next);
        m_tail = nullptr;
        m_count = 0;
    }

private:
    std::unique_ptr<CAppKeyNode> m_head;
    CAppKeyNode* m_tail = nullptr;
    int m_count = 0;
};

// Hash and equality that also take views, so that a lookup needs no key of
// its own.
struct QStringHash
{
    using is_transparent = void;
    size_t operator()(QStringView text) const { return qHash(text); }
};

struct QStringEqual
{
    using is_transparent = void;
    bool operator()(QStringView left, QStringView right) const { return left == right; }
};

// The ASCII upper-case form of a character below 0x80.
inline char16_t AsciiUpper(char16_t c)
{
    return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c;
}

// The upper-case form of a key being stored. ASCII keys are upper-cased
// letter by letter, and one without lower-case letters is shared as it is
// (QString::toUpper changes no other ASCII character); other keys go
// through toUpper.
inline QString UpperKeyText(const QString& key)
{
    const QChar* text = key.constData();
    const qsizetype size = key.size();
    bool lower = false;
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = text[i].unicode();
        if (c >= 0x80)
            return key.toUpper();
        lower = lower || (c >= u'a' && c <= u'z');
    }
    if (!lower)
        return key;
    QString upper(size, Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(upper.data());
    for (qsizetype i = 0; i < size; ++i)
        out[i] = AsciiUpper(text[i].unicode());
    return upper;
}

// The upper-case form of a key being looked up. Short ASCII keys are
// upper-cased letter by letter into a buffer of its own (QString::toUpper
// changes no other ASCII character); other keys go through toUpper.
class UpperKey
{
public:
    explicit UpperKey(const QString& key)
    {
        const qsizetype size = key.size();
        bool ascii = size <= kBufferSize;
        for (qsizetype i = 0; ascii && i < size; ++i) {
            const char16_t c = key.at(i).unicode();
            ascii = c < 0x80;
            m_buffer[i] = AsciiUpper(c);
        }
        if (ascii) {
            m_view = QStringView(m_buffer, size);
        } else {
            m_text = key.toUpper();
            m_view = m_text;
        }
    }
    UpperKey(const UpperKey&) = delete;
    UpperKey& operator=(const UpperKey&) = delete;

    QStringView View() const { return m_view; }

private:
    static constexpr qsizetype kBufferSize = 64;
    char16_t m_buffer[kBufferSize];
    QString m_text;
    QStringView m_view;
};

} // namespace detail

template <typename T> class CAppKeyToPtr
{
public:
    explicit CAppKeyToPtr(int autoDelete = 1) : m_bAutoDelete(autoDelete) {}
    CAppKeyToPtr(const CAppKeyToPtr&) = delete;
    CAppKeyToPtr& operator=(const CAppKeyToPtr&) = delete;
    virtual ~CAppKeyToPtr() { RemoveAll(m_bAutoDelete); }

    // The object under the key (any case), or null.
    T* GetAt(const QString& key) const
    {
        const detail::UpperKey upper(key);
        auto found = m_map.find(upper.View());
        return found == m_map.end() ? nullptr : found->second.object.get();
    }

    // Refused (null, nothing changed) for a null object, an empty key or a
    // key that is taken; else the key goes after the position (at the end
    // for null) and its position is returned.
    CAppKeyPosition InsertAfter(const QString& key, T* object, CAppKeyPosition after)
    {
        const QString upper = detail::UpperKeyText(key);
        if (!object || upper.isEmpty())
            return nullptr;
        auto [found, added] = m_map.try_emplace(upper);
        if (!added)
            return nullptr;
        Entry& entry = found->second;
        entry.object.reset(object);
        entry.node = m_keys.InsertAfter(upper, after);
        return entry.node;
    }

    CAppKeyPosition GetStartPosition() const { return m_keys.Head(); }

    T* GetNextPtr(CAppKeyPosition& position) const
    {
        QString key;
        return GetNextPtr(position, key);
    }

    T* GetNextPtr(CAppKeyPosition& position, QString& key) const
    {
        if (!position)
            return nullptr;
        key = position->key;
        position = position->next.get();
        auto found = m_map.find(key);
        return found == m_map.end() ? nullptr : found->second.object.get();
    }

    // The position of the n-th key, or null.
    CAppKeyPosition FindIndex(int index) const
    {
        if (index < 0 || index >= m_keys.Count())
            return nullptr;
        CAppKeyPosition node = m_keys.Head();
        while (index-- > 0)
            node = node->next.get();
        return node;
    }

    int GetCount() const { return m_keys.Count(); }

    // 1 when the key was there and is removed (its object deleted when
    // asked); 0 when absent.
    int RemoveAt(const QString& key, int deleteObject)
    {
        const detail::UpperKey upper(key);
        auto found = m_map.find(upper.View());
        if (found == m_map.end() || (deleteObject && !found->second.object))
            return 0;
        std::unique_ptr<T> object = std::move(found->second.object);
        CAppKeyPosition node = found->second.node;
        m_map.erase(found);
        m_keys.Remove(node);
        if (!deleteObject)
            (void)object.release();
        return 1;
    }

    void RemoveAll(int deleteObject)
    {
        if (!deleteObject) {
            for (auto& entry : m_map)
                (void)entry.second.object.release();
        }
        // Objects are deleted after the containers are emptied, so that no
        // destructor sees a half-emptied map.
        auto objects = std::move(m_map);
        m_map.clear();
        m_keys.Clear();
        objects.clear();
    }

    // One place towards the end; nothing for the last key or an absent one.
    void MoveUp(const QString& key)
    {
        CAppKeyPosition node = NodeOf(key);
        if (node && node->next)
            SwapKeys(node, node->next.get());
    }

    // One place towards the start; nothing for the first key or an absent one.
    void MoveDown(const QString& key)
    {
        CAppKeyPosition node = NodeOf(key);
        if (node && node->previous)
            SwapKeys(node, node->previous);
    }

    void SetAutoDelete(int autoDelete) { m_bAutoDelete = autoDelete; }
    int GetAutoDelete() const { return m_bAutoDelete; }

private:
    // An object with the place of its key in the order.
    struct Entry
    {
        std::unique_ptr<T> object;
        CAppKeyPosition node = nullptr;
    };

    CAppKeyPosition NodeOf(const QString& key) const
    {
        const detail::UpperKey upper(key);
        auto found = m_map.find(upper.View());
        return found == m_map.end() ? nullptr : found->second.node;
    }

    // Swaps the keys of two places; each entry follows its key.
    void SwapKeys(CAppKeyPosition first, CAppKeyPosition second)
    {
        std::swap(first->key, second->key);
        m_map.find(first->key)->second.node = first;
        m_map.find(second->key)->second.node = second;
    }

    int m_bAutoDelete;
    std::unordered_map<QString, Entry, detail::QStringHash, detail::QStringEqual> m_map;
    detail::KeyList m_keys;
};
