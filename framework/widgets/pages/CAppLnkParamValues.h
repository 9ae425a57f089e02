#pragma once
// The ready-made pages that edit the value of one parameter: a number
// within its limits, a text, one entry of a single choice, the ticked
// entries of a multiple choice. Each reads the parameter when it becomes
// active and writes it back when it is left (not when read-only, nor when
// the validity rule refuses).

#include "CAppLnkSheet.h"
#include "KORVO_Kel_export.h"

class KORVO_KEL_EXPORT CAppLnkParamNumeric : public CAppLnkSheet
{
    KEL_DECLARE_DYNCREATE(CAppLnkParamNumeric)

public:
    static constexpr unsigned kDialog = 13587;

    CAppLnkParamNumeric();
    ~CAppLnkParamNumeric() override;

    void OnUserCreate() override;
    int OnUserInit() override;
    void OnUserActive() override;
    int OnUserExit() override;
    // The Default button puts the default into the edit; a change of the
    // edit outside the limits answers 0 (the sheet locks).
    int OnUserChange(unsigned controlId) override;
    QString OnUserToolTips(unsigned controlId) override;

private:
    friend class CAppDynamic;
    static void _ResourcesInit(CAppResources* resources);
};

class KORVO_KEL_EXPORT CAppLnkParamString : public CAppLnkSheet
{
    KEL_DECLARE_DYNCREATE(CAppLnkParamString)

public:
    static constexpr unsigned kDialog = 13588;

    CAppLnkParamString();
    ~CAppLnkParamString() override;

    void OnUserCreate() override;
    int OnUserInit() override;
    void OnUserActive() override;
    int OnUserExit() override;
    QString OnUserToolTips(unsigned controlId) override;

private:
    friend class CAppDynamic;
    static void _ResourcesInit(CAppResources* resources);
};

class KORVO_KEL_EXPORT CAppLnkParamEnumSingle : public CAppLnkSheet
{
    KEL_DECLARE_DYNCREATE(CAppLnkParamEnumSingle)

public:
    static constexpr unsigned kDialog = 13590;

    CAppLnkParamEnumSingle();
    ~CAppLnkParamEnumSingle() override;

    void OnUserCreate() override;
    int OnUserInit() override;
    void OnUserActive() override;
    int OnUserExit() override;
    // Default selects the default entry and leaves the page at once; a
    // properties request on a row ends the sheet as OK does.
    int OnUserChange(unsigned controlId) override;
    QString OnUserToolTips(unsigned controlId) override;

private:
    friend class CAppDynamic;
    static void _ResourcesInit(CAppResources* resources);
};

class KORVO_KEL_EXPORT CAppLnkParamEnumMulti : public CAppLnkSheet
{
    KEL_DECLARE_DYNCREATE(CAppLnkParamEnumMulti)

public:
    static constexpr unsigned kDialog = 13590;

    CAppLnkParamEnumMulti();
    ~CAppLnkParamEnumMulti() override;

    void OnUserCreate() override;
    int OnUserInit() override;
    void OnUserActive() override;
    int OnUserExit() override;
    // Default ticks the default entries and leaves the page at once; a
    // properties request on a row flips its tick.
    int OnUserChange(unsigned controlId) override;
    QString OnUserToolTips(unsigned controlId) override;

private:
    friend class CAppDynamic;
    static void _ResourcesInit(CAppResources* resources);
};
