#pragma once
// The link between a parameter tree and the view that edits it: the edited
// (user) parameter, its profile, the resources and the link's own flags.
// The property pages and the protocol library's link objects derive from it.

#include "CAppRuntimeClass.h"
#include "CAppToolsFlags.h"
#include "KORVO_Kel_export.h"

class CAppParam;
class CAppParamGroup;
class CAppResources;
class CAppRuleFilter;

class KORVO_KEL_EXPORT CAppLnkWnd {
    KEL_DECLARE_ROOT_DYNCREATE(CAppLnkWnd)

public:
    // Bits of the link's flag word.
    enum : quint32 {
        FLAG_READ_ONLY = 0x1,  // the link's pages edit nothing
        FLAG_ACTIVATING = 0x2, // set while a page is being activated
    };

    CAppLnkWnd();
    virtual ~CAppLnkWnd();
    CAppLnkWnd(const CAppLnkWnd&) = delete;
    CAppLnkWnd& operator=(const CAppLnkWnd&) = delete;

    CAppResources* GetResources() const { return m_pResources; }
    CAppParamGroup* GetProfile() const { return m_pProfile; }
    CAppParam* GetUserParam() const { return m_pUserParam; }
    // Each raises "Bad pointer" for null.
    void SetProfile(CAppParamGroup* profile);
    virtual void SetResources(CAppResources* resources);
    virtual void SetUserParam(CAppParam* param);

    void ModifyFlags(quint32 remove, quint32 add) { m_Flags.ModifyFlags(remove, add); }
    int IsFlagsEnable(quint32 mask) const { return m_Flags.IsFlagsEnable(mask) ? 1 : 0; }

    // 1 when the parameter is not hidden, each view-class bit (4, 8, 16, 32)
    // it carries is carried by the resources too, and the filter, when
    // given, lets it pass; else 0.
    virtual int CanShowParam(CAppParam* param, CAppRuleFilter* filter);
    // Builds the view; nothing here.
    virtual void OnUserCreate();
    // Ends the link's session; 1 here.
    virtual int OnExit();

private:
    friend class CAppDynamic;
    static void _ResourcesInit(CAppResources* resources);

    CAppResources* m_pResources = nullptr;
    CAppParamGroup* m_pProfile = nullptr;
    CAppParam* m_pUserParam = nullptr;
    CAppTools::Flags m_Flags;
};
