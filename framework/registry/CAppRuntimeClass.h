#pragma once
// The run-time class record of a dynamically creatable framework class:
// its name, object size, factory and base class, so that a class registry
// can create objects by name and test derivation without language RTTI.

#include "KORVO_Kel_export.h"

#include <QString>

// The registration record of a class (defined with the class registry).
struct CAppRegisterClass;

struct KORVO_KEL_EXPORT CAppRuntimeClass
{
    const char* m_lpszClassName;
    unsigned m_nObjectSize;
    // A new default-constructed object, as a pointer to the root class of
    // its hierarchy (the class's RootClass); null for abstract roots.
    void* (*m_pfnCreateObject)();
    // The record of the direct base class; null for the top record.
    const CAppRuntimeClass* (*m_pfnGetBaseClass)();

    QString GetClassName() const { return QString::fromLatin1(m_lpszClassName); }
    const CAppRuntimeClass* GetBaseClass() const { return m_pfnGetBaseClass ? m_pfnGetBaseClass() : nullptr; }
    // True when this record is the base's or one derived from it.
    bool IsDerivedFrom(const CAppRuntimeClass* base) const;

    // The record that stands above every framework class ("CObject").
    static const CAppRuntimeClass* TopClass();
};

// Declares the run-time class members of the root class of a hierarchy:
// the class that others derive from and whose pointers the factories give.
#define KEL_DECLARE_ROOT_DYNCREATE(ClassName)                                                                \
public:                                                                                                      \
    using RootClass = ClassName;                                                                             \
    static const CAppRuntimeClass* GetThisClass();                                                           \
    static const CAppRuntimeClass* GetStaticRuntimeClass()                                                   \
    {                                                                                                        \
        return GetThisClass();                                                                               \
    }                                                                                                        \
    virtual const CAppRuntimeClass* GetRuntimeClass() const                                                  \
    {                                                                                                        \
        return GetThisClass();                                                                               \
    }                                                                                                        \
    static ClassName* CreateObject()                                                                         \
    {                                                                                                        \
        return new ClassName;                                                                                \
    }                                                                                                        \
    /* The registration record and the result of its registration: */                                        \
    /* defined only for the classes that a library registers. */                                             \
    static const CAppRegisterClass m_stRegisterClass;                                                        \
    static int _ClassRegister;                                                                               \
                                                                                                             \
protected:                                                                                                   \
    static const CAppRuntimeClass* _GetBaseClass();                                                          \
                                                                                                             \
private:

// Defines them; the root's base record is the top record.
#define KEL_IMPLEMENT_ROOT_DYNCREATE(ClassName)                                                              \
    const CAppRuntimeClass* ClassName::_GetBaseClass()                                                       \
    {                                                                                                        \
        return CAppRuntimeClass::TopClass();                                                                 \
    }                                                                                                        \
    const CAppRuntimeClass* ClassName::GetThisClass()                                                        \
    {                                                                                                        \
        static const CAppRuntimeClass record{#ClassName, static_cast<unsigned>(sizeof(ClassName)),           \
                                             []() -> void* { return new ClassName; },                        \
                                             &ClassName::_GetBaseClass};                                     \
        return &record;                                                                                      \
    }

// Declares the run-time class members of a creatable class derived from a
// root.
#define KEL_DECLARE_DYNCREATE(ClassName)                                                                     \
public:                                                                                                      \
    static const CAppRuntimeClass* GetThisClass();                                                           \
    static const CAppRuntimeClass* GetStaticRuntimeClass()                                                   \
    {                                                                                                        \
        return GetThisClass();                                                                               \
    }                                                                                                        \
    const CAppRuntimeClass* GetRuntimeClass() const override                                                 \
    {                                                                                                        \
        return GetThisClass();                                                                               \
    }                                                                                                        \
    static ClassName* CreateObject()                                                                         \
    {                                                                                                        \
        return new ClassName;                                                                                \
    }                                                                                                        \
    /* The registration record and the result of its registration: */                                        \
    /* defined only for the classes that a library registers. */                                             \
    static const CAppRegisterClass m_stRegisterClass;                                                        \
    static int _ClassRegister;                                                                               \
                                                                                                             \
protected:                                                                                                   \
    static const CAppRuntimeClass* _GetBaseClass();                                                          \
                                                                                                             \
private:

// Defines them; goes in the class's source file.
#define KEL_IMPLEMENT_DYNCREATE(ClassName, BaseName)                                                         \
    const CAppRuntimeClass* ClassName::_GetBaseClass()                                                       \
    {                                                                                                        \
        return BaseName::GetThisClass();                                                                     \
    }                                                                                                        \
    const CAppRuntimeClass* ClassName::GetThisClass()                                                        \
    {                                                                                                        \
        static const CAppRuntimeClass record{                                                                \
            #ClassName, static_cast<unsigned>(sizeof(ClassName)),                                            \
            []() -> void* { return static_cast<ClassName::RootClass*>(new ClassName); },                     \
            &ClassName::_GetBaseClass};                                                                      \
        return &record;                                                                                      \
    }
