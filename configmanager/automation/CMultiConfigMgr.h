#pragma once
// The automation object: the selection dialog and the modification stamp
// for other programs. While an object lives the library stays loaded.

#include "ConfigManagerAutomation.h"

#include <atomic>

class CMultiConfigMgr final : public IMultiConfigMgr
{
public:
    // Locks the library loaded.
    CMultiConfigMgr();

    unsigned long AddRef() override;
    unsigned long Release() override;
    void DisplaySelectDlgBox() override;
    void UpdateConfig() override;
    int GetDispatchId(const char16_t* methodName) override;
    bool Invoke(int dispatchId) override;

private:
    // Releases the lock; only the last release deletes.
    ~CMultiConfigMgr();

    std::atomic<unsigned long> m_references{1};
};
