#pragma once
// The class registry: every creatable class of the framework and of the
// libraries built on it, by class name and by alias, in one register per
// client library plus the framework's own. Objects are created by name and
// tested against an expected base.
//
// Registration runs from tables built in functions, never from static
// objects spread over several files, so that the order of the records is the
// order of the table. A client library registers its table and binds itself
// when it is loaded (KelBindExtensionModule) and takes its classes back when
// it is unloaded (KelTermExtensionModule), so that no register keeps a record
// that lived in an unloaded library.

#include "CAppKeyToPtr.h"
#include "CAppPtrInArray.h"
#include "CAppRuntimeClass.h"
#include "KORVO_Kel_export.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <new>
#include <vector>

class CAppParam;
class CAppResources;
struct KEL_EXTENSION_MODULE;

// The framework's own binding: chains the framework into the caller's
// lookups. The item browser calls it directly; KelInitExtensionModule calls
// it for every other client.
extern "C" KORVO_KEL_EXPORT void InitAppConfigLib();

// The registration record of one class: its run-time class, the initialiser
// that makes its profile in a resources object (never null) and its alias
// (empty for classes without one). Constant data of the class.
struct CAppRegisterClass
{
    const CAppRuntimeClass* (*m_pfnGetRuntimeClass)();
    void (*m_pfnResourcesInit)(CAppResources* resources);
    const char16_t* m_lpszAlias;
};

class KORVO_KEL_EXPORT CAppDynamic
{
public:
    using ST_REGISTER_CLASS = CAppRegisterClass;

    // One class register: the records by upper-case class name in
    // registration order (not owned: they are constant data of their
    // classes), and the two alias maps in upper case.
    struct KORVO_KEL_EXPORT KEY_REGISTER_CLASS
    {
        KEY_REGISTER_CLASS();
        CAppKeyToPtr<const ST_REGISTER_CLASS> m_Records;
        QHash<QString, QString> m_AliasOfClass;
        QHash<QString, QString> m_ClassOfAlias;
    };

    // One row of a library's registration table: the record and the class's
    // _ClassRegister, which receives the result of the registration.
    struct ST_REGISTRATION
    {
        const ST_REGISTER_CLASS* m_pRecord;
        int* m_pClassRegister;
    };

    // Registers one record in the current register (a fresh register seeded
    // with the framework's classes when none is current); returns 1. Faults
    // raise: 57813 for a null record, 57816 for an empty or taken class name,
    // 57817 for a class that has an alias already, 57818 for a taken alias.
    static int SetRegisterClass(const ST_REGISTER_CLASS* record);

    // A new object of the named class when it derives from the base, else
    // null (unknown name, other base, no memory); the object is given as a
    // pointer to its hierarchy's root class.
    static void* _GetRegisterClass(const QString& className, const CAppRuntimeClass* base);

    // The typed form: true when an object was made.
    template <typename T> static bool CreateByName(T*& out, const QString& className)
    {
        void* object = _GetRegisterClass(className, T::GetThisClass());
        out = object ? static_cast<T*>(static_cast<typename T::RootClass*>(object)) : nullptr;
        return out != nullptr;
    }

    // The upper-case class name of "prefix alias", else of "alias", else
    // the upper-cased alias itself (a class name passes through).
    static QString GetClassByAlias(const QString& alias, const QString& prefix = QString());
    // The upper-case alias of the class, or its upper-case name without one.
    static QString GetAliasByClass(const QString& className);

    // 1 when the class is the base or derives from it; 0 for a null record.
    static int IsDerivedFrom(const CAppRuntimeClass* runtimeClass, const CAppRuntimeClass* base);

    // The object when it is of the class or derived from it, else null.
    template <typename Object>
    static Object* GetPtrClass(const CAppRuntimeClass* runtimeClass, Object* object)
    {
        if (!object || !runtimeClass)
            return nullptr;
        return IsDerivedFrom(object->GetRuntimeClass(), runtimeClass) ? object : nullptr;
    }

    // The index of the parameter's class among the eleven framework kinds
    // (CAppParam 1 ... CAppParamAddress 11); 0 for any other class. Defined
    // with the parameters (CAppParamClassIndex.cpp).
    static int GetClassIndex(CAppParam* param);

    // Runs the resources initialiser of every record of the current
    // register, in registration order. A null resources object raises.
    static void ResourcesInit(CAppResources* resources);

    // Binds a client library: records the current register (into which its
    // classes were just registered) in its module record; 0 when the module
    // could not be set up (a failed registration, for one).
    static int KelInitExtensionModule(KEL_EXTENSION_MODULE& module, void* instance);
    // Makes the client's register current; a module without one raises.
    static void KelActiveExtensionModule(KEL_EXTENSION_MODULE module);
    // Leaves no register current: the next registration gets a fresh one,
    // and lookups meanwhile see the framework's classes.
    static void KelExitExtensionModule();
    // Copies the current register into the framework's own.
    static void KelDefaultContext();

    // What a client library does when it is loaded: registers its table in
    // order (each row's _ClassRegister receiving the result), then binds the
    // module. A fault takes back the rows already registered, is recorded in
    // the developer log and in the module record, and gives 0; nothing is
    // raised, since this runs while the library loads.
    static int KelBindExtensionModule(KEL_EXTENSION_MODULE& module, void* instance,
                                      const ST_REGISTRATION* rows, std::size_t count);
    // What it does when it is unloaded: its records leave every register,
    // and its register goes away when no other bound library uses it.
    static void KelTermExtensionModule(KEL_EXTENSION_MODULE& module);

    // The upper-case class names of the register in use, in order.
    static QStringList GetRegisteredClasses();
    // The alias map of the register in use: upper-case alias to upper-case
    // class name.
    static QHash<QString, QString> GetAliasMap();

    CAppDynamic() = delete;

private:
    friend struct CAppDynamicLoad;
    friend void InitAppConfigLib();

    static void EnsureRegisters();
    // The current register, else the framework's.
    static const KEY_REGISTER_CLASS* LookupRegister();
    static KEY_REGISTER_CLASS* NewRegister();
    static KEY_REGISTER_CLASS* CurrentOrNewRegister();
    static void CopyRegister(const KEY_REGISTER_CLASS& from, KEY_REGISTER_CLASS* to);
    static void AddRecord(KEY_REGISTER_CLASS& target, const ST_REGISTER_CLASS* record);
    static void RemoveRecords(const std::vector<const ST_REGISTER_CLASS*>& records);
    static void ReleaseRegisters();

    static KEY_REGISTER_CLASS* m_pKelClassRegister;
    static KEY_REGISTER_CLASS* m_pCurrentClassRegister;
    static CAppPtrInArray<KEY_REGISTER_CLASS>* m_pAutoDelete;
};

// The state of a client library that the framework keeps beside its
// register: whether it is bound, its instance, the records it registered and
// the text of a fault that stopped its binding.
struct CAppExtensionModuleRecord
{
    int m_bInitialized = 0;
    void* m_hInstance = nullptr;
    std::vector<const CAppRegisterClass*> m_Records;
    QString m_strError;
};

// The binding record of a client library, kept by the library for its whole
// life: first its class register, then its module state.
struct KEL_EXTENSION_MODULE
{
    CAppDynamic::KEY_REGISTER_CLASS* m_pClassRegister = nullptr;
    CAppExtensionModuleRecord m_Module;
};

// Defines the registration record of a class (in any source file that sees
// the class's header) and its _ClassRegister, 0 until it is registered.
#define KEL_IMPLEMENT_REGISTER(ClassName, Alias)                                                             \
    const CAppRegisterClass ClassName::m_stRegisterClass{&ClassName::GetStaticRuntimeClass,                  \
                                                         &ClassName::_ResourcesInit, Alias};                 \
    int ClassName::_ClassRegister = 0;

// One row of a registration table.
#define KEL_REGISTRATION_ROW(ClassName)                                                                      \
    CAppDynamic::ST_REGISTRATION                                                                             \
    {                                                                                                        \
        &ClassName::m_stRegisterClass, &ClassName::_ClassRegister                                            \
    }
