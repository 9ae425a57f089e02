#pragma once
// An array of object pointers that, with the auto-delete flag set, deletes
// its objects when it goes away.

#include <memory>
#include <vector>

template <typename T> class CAppPtrInArray
{
public:
    explicit CAppPtrInArray(int autoDelete = 1) : m_bAutoDelete(autoDelete) {}
    CAppPtrInArray(const CAppPtrInArray&) = delete;
    CAppPtrInArray& operator=(const CAppPtrInArray&) = delete;
    virtual ~CAppPtrInArray()
    {
        if (!m_bAutoDelete) {
            for (auto& element : m_elements)
                (void)element.release();
        }
        m_elements.clear();
    }

    int Add(T* element)
    {
        m_elements.emplace_back(element);
        return static_cast<int>(m_elements.size()) - 1;
    }
    T* GetAt(int index) const
    {
        return index >= 0 && index < GetSize() ? m_elements[static_cast<size_t>(index)].get() : nullptr;
    }
    int GetSize() const { return static_cast<int>(m_elements.size()); }
    // Takes the element out of the array and hands it to the caller.
    T* RemoveAt(int index)
    {
        if (index < 0 || index >= GetSize())
            return nullptr;
        T* element = m_elements[static_cast<size_t>(index)].release();
        m_elements.erase(m_elements.begin() + index);
        return element;
    }
    void SetAutoDelete(int autoDelete) { m_bAutoDelete = autoDelete; }

private:
    int m_bAutoDelete;
    std::vector<std::unique_ptr<T>> m_elements;
};
