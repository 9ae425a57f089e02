#pragma once
// The automation object of the configuration manager: the two operations
// the console uses (show the selection dialog, stamp the modification
// date), offered to other programs through a plain interface. An object is
// made by its ProgID or class id from the factory that the library
// registers while it is loaded; a live object keeps the library loaded.
// Declared once for the library and its clients.

#include "ConfigManagerExports.h"

inline constexpr char16_t kMultiConfigMgrProgId[] = u"CNFIOMGR.MultiConfigMgr";
inline constexpr char16_t kMultiConfigMgrClassId[] = u"{4AD6A8C2-40E4-11D3-A0EE-00105A2E54EA}";
inline constexpr char16_t kMultiConfigMgrInterfaceId[] = u"{4AD6A8C1-40E4-11D3-A0EE-00105A2E54EA}";

// Dispatch ids, in the order of the object's methods.
inline constexpr int kDispIdDisplaySelectDlgBox = 1;
inline constexpr int kDispIdUpdateConfig = 2;

class IMultiConfigMgr
{
public:
    // References: the last release deletes the object.
    virtual unsigned long AddRef() = 0;
    virtual unsigned long Release() = 0;
    // DisplaySelectDlgBoxDLL(0), its result dropped.
    virtual void DisplaySelectDlgBox() = 0;
    // UpdateConfigDLL(), its result dropped.
    virtual void UpdateConfig() = 0;
    // Late binding: the dispatch id of a method name (0 for none), and the
    // call of a method by it (false for an unknown id).
    virtual int GetDispatchId(const char16_t* methodName) = 0;
    virtual bool Invoke(int dispatchId) = 0;

protected:
    ~IMultiConfigMgr() = default;
};

extern "C" {

// A new object of the class whose ProgID or class id is given, with one
// reference; null when no factory of that name is registered.
KORVO_CONFIGMANAGER_API IMultiConfigMgr* ConfigManagerCreateObject(const char16_t* progIdOrClassId);

} // extern "C"
