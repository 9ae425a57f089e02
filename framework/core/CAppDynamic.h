#pragma once
// The class registry: classes by name and alias, objects created by name
// and tested against an expected base.
//
// This first form answers the questions that parameters ask of it (is an
// object of a class, which class an alias names, make an object by name)
// over the current register. The registration records, the registers of the
// client libraries and their binding fill that register; until a class is
// registered, an alias names the class of the same name and nothing can be
// created by name.

#include "CAppRuntimeClass.h"
#include "KORVO_Kel_export.h"

#include <QString>

class KORVO_KEL_EXPORT CAppDynamic {
public:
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

    // The upper-case class name of "prefix alias", else of "alias", else
    // the upper-cased alias itself (a class name passes through).
    static QString GetClassByAlias(const QString& alias, const QString& prefix = QString());

    // A new object of the named class when it derives from the base, else
    // null; the object is given as a pointer to its hierarchy's root class.
    static void* _GetRegisterClass(const QString& className, const CAppRuntimeClass* base);

    // The typed form: true when an object was made.
    template <typename T>
    static bool CreateByName(T*& out, const QString& className)
    {
        void* object = _GetRegisterClass(className, T::GetThisClass());
        out = object ? static_cast<T*>(static_cast<typename T::RootClass*>(object)) : nullptr;
        return out != nullptr;
    }

    CAppDynamic() = delete;
};
