#pragma once
// The root group of a library's profiles: one profile per class name or
// custom alias, each a group of "SYS_" entries, found along a chain of
// default profiles.
//
// This first form holds the profile lookups that parameters use for their
// names, units, formatted values and check rules; icons, properties sheets
// and the initialisation of the built-in profiles belong with the editors.

#include "CAppParamGroup.h"
#include "KORVO_Kel_export.h"

#include <QString>

class KORVO_KEL_EXPORT CAppResources : public CAppParamGroup {
    KEL_DECLARE_DYNCREATE(CAppResources)

public:
    CAppResources();
    ~CAppResources() override;

    // A new empty profile under the name; a name that is taken gives the
    // profile that holds it; an empty name raises.
    CAppParamGroup* CreateProfile(const QString& name);
    // The profile of the parameter's alias, else of its class; none raises.
    CAppParamGroup* FindProfile(CAppParam* param);
    // The profile that the named profile falls back on, or null.
    CAppParamGroup* DefaultProfile(const QString& profileName);

    // Looks the key up below the start's top profile, then along the chain
    // of default profiles.
    template <typename T>
    static bool FindWithDefault(CAppParam* start, const QString& key, T*& out);

    // The Name of the entry found along the chain.
    int FindNameWithDefault(CAppParam* profile, const QString& key, QString& text);

    // The resource text of a parameter for a key: the value rule named by
    // key + "_RULE", else the Name of key + "_VALUE".
    int Load(QString& text, CAppParam* param, const QString& key);

private:
    // The number of defaults a walk follows before it stops: chains are
    // written in description files and could loop.
    static constexpr int kMaxDefaultSteps = 64;
};

template <typename T>
bool CAppResources::FindWithDefault(CAppParam* start, const QString& key, T*& out)
{
    out = nullptr;
    if (!start || !start->GetParent())
        return false;
    // The path from the top profile down to the start, then the key.
    CAppParam* top = start;
    QString path = key;
    while (top->GetParent() && top->GetParent()->GetParent()) {
        path = top->GetKey() + u'\\' + path;
        top = top->GetParent();
    }
    CAppResources* resources = CAppDynamic::GetPtrClass(CAppResources::GetThisClass(), top->GetParent())
                                   ? static_cast<CAppResources*>(top->GetParent())
                                   : nullptr;
    CAppParamGroup* current = top->GetGroup();
    for (int step = 0; current && step <= kMaxDefaultSteps; ++step) {
        if (current->GetAt<T>(path, out) && out)
            return true;
        current = resources ? resources->DefaultProfile(current->GetKey()) : nullptr;
    }
    out = nullptr;
    return false;
}
