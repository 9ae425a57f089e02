#pragma once
// An ordered map from upper-case keys to objects: the keys are kept in a
// list in the order of iteration, each with its object, so that an entry
// costs one allocation. A small map is searched along its list (most
// groups of a profile are small, and an index would double what their
// keys take); beyond sixteen entries, lookups go through a hash of the
// keys. With the auto-delete flag set it owns its objects.

#include "KORVO_Kel_export.h"

#include <QHash>
#include <QString>

#include <memory>
#include <unordered_map>
#include <utility>

// One key in the order of iteration, with the object a map keeps under it
// (null in a plain list of strings).
struct CAppKeyNode
{
    QString key;
    CAppKeyNode* previous = nullptr;
    std::unique_ptr<CAppKeyNode> next;
    void* object = nullptr;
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

    void Swap(KeyList& other)
    {
        std::swap(m_head, other.m_head);
        std::swap(m_tail, other.m_tail);
        std::swap(m_count, other.m_count);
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

// The upper-case form of an ASCII key with lower-case letters. The forms of
// recent keys are kept by the text they were made from, so that a tree
// copied many times shares one upper-case text per key instead of making
// it again for every copy.
KORVO_KEL_EXPORT QString UpperAsciiKeyText(const QString& key);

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
    return UpperAsciiKeyText(key);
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
        CAppKeyPosition node = Find(upper.View());
        return node ? ObjectOf(node) : nullptr;
    }

    // Refused (null, nothing changed) for a null object, an empty key or a
    // key that is taken; else the key goes after the position (at the end
    // for null) and its position is returned.
    CAppKeyPosition InsertAfter(const QString& key, T* object, CAppKeyPosition after)
    {
        const QString upper = detail::UpperKeyText(key);
        if (!object || upper.isEmpty() || Find(upper))
            return nullptr;
        CAppKeyPosition node = m_keys.InsertAfter(upper, after);
        node->object = const_cast<void*>(static_cast<const void*>(object));
        if (!m_index.empty())
            m_index.emplace(QStringView(node->key), node);
        else if (m_keys.Count() > kListedCount)
            BuildIndex();
        return node;
    }

    CAppKeyPosition GetStartPosition() const { return m_keys.Head(); }

    T* GetNextPtr(CAppKeyPosition& position) const
    {
        if (!position)
            return nullptr;
        T* object = ObjectOf(position);
        position = position->next.get();
        return object;
    }

    T* GetNextPtr(CAppKeyPosition& position, QString& key) const
    {
        if (!position)
            return nullptr;
        key = position->key;
        return GetNextPtr(position);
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
        CAppKeyPosition node = Find(upper.View());
        if (!node || (deleteObject && !node->object))
            return 0;
        std::unique_ptr<T> object(ObjectOf(node));
        if (!m_index.empty())
            m_index.erase(QStringView(node->key));
        m_keys.Remove(node);
        if (!deleteObject)
            (void)object.release();
        return 1;
    }

    void RemoveAll(int deleteObject)
    {
        // Objects are deleted after the map is emptied, so that no
        // destructor sees a half-emptied map.
        detail::KeyList taken;
        taken.Swap(m_keys);
        m_index.clear();
        if (deleteObject) {
            for (CAppKeyPosition node = taken.Head(); node; node = node->next.get())
                delete ObjectOf(node);
        }
    }

    // One place towards the end; nothing for the last key or an absent one.
    void MoveUp(const QString& key)
    {
        CAppKeyPosition node = NodeOf(key);
        if (node && node->next)
            SwapEntries(node, node->next.get());
    }

    // One place towards the start; nothing for the first key or an absent one.
    void MoveDown(const QString& key)
    {
        CAppKeyPosition node = NodeOf(key);
        if (node && node->previous)
            SwapEntries(node, node->previous);
    }

    void SetAutoDelete(int autoDelete) { m_bAutoDelete = autoDelete; }
    int GetAutoDelete() const { return m_bAutoDelete; }

private:
    // Up to this many entries, a lookup walks the list.
    static constexpr int kListedCount = 16;

    static T* ObjectOf(CAppKeyPosition node) { return static_cast<T*>(node->object); }

    CAppKeyPosition Find(QStringView upper) const
    {
        if (!m_index.empty()) {
            auto found = m_index.find(upper);
            return found == m_index.end() ? nullptr : found->second;
        }
        for (CAppKeyPosition node = m_keys.Head(); node; node = node->next.get()) {
            if (node->key.size() == upper.size() && QStringView(node->key) == upper)
                return node;
        }
        return nullptr;
    }

    void BuildIndex()
    {
        m_index.reserve(static_cast<std::size_t>(m_keys.Count()));
        for (CAppKeyPosition node = m_keys.Head(); node; node = node->next.get())
            m_index.emplace(QStringView(node->key), node);
    }

    CAppKeyPosition NodeOf(const QString& key) const
    {
        const detail::UpperKey upper(key);
        return Find(upper.View());
    }

    // Swaps the entries of two places: each object follows its key. The
    // index keeps its views, whose texts change hands with the keys.
    void SwapEntries(CAppKeyPosition first, CAppKeyPosition second)
    {
        std::swap(first->key, second->key);
        std::swap(first->object, second->object);
        if (!m_index.empty()) {
            m_index.find(QStringView(first->key))->second = first;
            m_index.find(QStringView(second->key))->second = second;
        }
    }

    int m_bAutoDelete;
    detail::KeyList m_keys;
    // The key texts of the list, viewed in place; empty for a small map.
    std::unordered_map<QStringView, CAppKeyPosition, detail::QStringHash, detail::QStringEqual> m_index;
};
