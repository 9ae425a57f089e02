#pragma once
// The library's owning-pointer holder: one pointer, always constructed
// empty, that deletes what it holds when it is given another object, freed
// or destroyed.

template <typename T> class OwnedPtr
{
public:
    OwnedPtr() = default;
    ~OwnedPtr() { delete m_pObject; }
    OwnedPtr(const OwnedPtr&) = delete;
    OwnedPtr& operator=(const OwnedPtr&) = delete;

    // Deletes the held object and holds the new one (which may be null).
    void Reset(T* object)
    {
        if (object == m_pObject)
            return;
        T* old = m_pObject;
        m_pObject = object;
        delete old;
    }
    void Free() { Reset(nullptr); }
    // Gives the object up without deleting it.
    T* Release()
    {
        T* object = m_pObject;
        m_pObject = nullptr;
        return object;
    }
    T* get() const { return m_pObject; }
    T* operator->() const { return m_pObject; }
    explicit operator bool() const { return m_pObject != nullptr; }
    bool operator==(const T* object) const { return m_pObject == object; }

private:
    T* m_pObject = nullptr;
};
