#pragma once
// The editor page of a byte-array (path) EDS parameter: the framework's
// array page (dialog 13591) whose dump editor keeps to the entry's own
// length limits instead of the array's size.

#include "CAppLnkParamBytes.h"

class CUserLnkParamPath : public CAppLnkParamArray
{
    KEL_DECLARE_DYNCREATE(CUserLnkParamPath)

public:
    // No limit on a length.
    static constexpr quint32 kNoLimit = 0xFFFFFFFFu;

    CUserLnkParamPath();
    ~CUserLnkParamPath() override;

    int OnUserInit() override;

private:
    friend class CAppDynamic;
    static void _ResourcesInit(CAppResources* resources);
};
