#pragma once
// A reference-holding pointer: copies share the object, and the object goes
// away with the last holder. The XML wrappers hold their parser objects
// through it, so a copied element keeps its document alive.

#include <cstddef>
#include <memory>
#include <utility>

template <typename T> class CAppComPtr
{
public:
    CAppComPtr() = default;
    explicit CAppComPtr(std::shared_ptr<T> object) : m_p(std::move(object)) {}

    T* get() const { return m_p.get(); }
    T* operator->() const { return m_p.get(); }
    T& operator*() const { return *m_p; }
    explicit operator bool() const { return m_p != nullptr; }
    bool operator==(std::nullptr_t) const { return m_p == nullptr; }
    bool operator!=(std::nullptr_t) const { return m_p != nullptr; }

    // Lets go of the object (the last holder releases it).
    void Reset() { m_p.reset(); }

private:
    std::shared_ptr<T> m_p;
};
