#pragma once
// The ready-made pages that edit a parameter held as bytes: a byte array in
// the dump editor, an address in the masked address control, a mailbox
// shown field by field, and a structure's fields as a list with their byte
// offsets, whose raw bytes the "Hex." box lets the user edit.

#include "CAppLnkParamList.h"
#include "CAppLnkSheet.h"
#include "KORVO_Kel_export.h"

#include <memory>

namespace CAppToolsLnk {
class DumpExchStruct;
}

// Also the base of client array pages, which call its hooks first.
class KORVO_KEL_EXPORT CAppLnkParamArray : public CAppLnkSheet
{
    KEL_DECLARE_DYNCREATE(CAppLnkParamArray)

public:
    static constexpr unsigned kDialog = 13591;

    CAppLnkParamArray();
    ~CAppLnkParamArray() override;

    void OnUserCreate() override;
    int OnUserInit() override;
    // The dump is not reloaded: it keeps what an earlier visit typed.
    void OnUserActive() override;
    int OnUserExit() override;
    QString OnUserToolTips(unsigned controlId) override;

private:
    friend class CAppDynamic;
    static void _ResourcesInit(CAppResources* resources);
};

class KORVO_KEL_EXPORT CAppLnkParamAddress : public CAppLnkSheet
{
    KEL_DECLARE_DYNCREATE(CAppLnkParamAddress)

public:
    static constexpr unsigned kDialog = 13599;

    CAppLnkParamAddress();
    ~CAppLnkParamAddress() override;

    void OnUserCreate() override;
    int OnUserInit() override;
    void OnUserActive() override;
    int OnUserExit() override;
    // The Default button loads the default address.
    int OnUserChange(unsigned controlId) override;
    QString OnUserToolTips(unsigned controlId) override;

private:
    friend class CAppDynamic;
    static void _ResourcesInit(CAppResources* resources);
};

// Shows the header fields and the data area; stores nothing of them.
class KORVO_KEL_EXPORT CAppLnkParamMail : public CAppLnkSheet
{
    KEL_DECLARE_DYNCREATE(CAppLnkParamMail)

public:
    static constexpr unsigned kDialog = 13595;
    static constexpr unsigned kFirstFieldId = 13529;
    static constexpr unsigned kHeaderFields = 20;

    CAppLnkParamMail();
    ~CAppLnkParamMail() override;

    void OnUserCreate() override;
    int OnUserInit() override;
    void OnUserActive() override;
    QString OnUserToolTips(unsigned controlId) override;

private:
    friend class CAppDynamic;
    static void _ResourcesInit(CAppResources* resources);
};

class KORVO_KEL_EXPORT CAppLnkParamStruct : public CAppLnkParamList
{
    KEL_DECLARE_DYNCREATE(CAppLnkParamStruct)

public:
    static constexpr unsigned kDialog = 13608;
    static constexpr unsigned kHexCheckId = 13667;
    static constexpr unsigned kDumpId = 13606;

    CAppLnkParamStruct();
    ~CAppLnkParamStruct() override;

    void OnUserCreate() override;
    int OnUserInit() override;
    void OnUserActive() override;
    // The "Hex." box switches between editing the fields and the raw bytes;
    // clearing it commits the bytes and refills the page.
    int OnUserChange(unsigned controlId) override;
    // Refused while the "Hex." box is ticked.
    int OnUserExit() override;

    // Keeps the running bit offset of the rows as the list is filled.
    int CanShowParam(CAppParam* param, CAppRuleFilter* filter) override;
    int GetInPlaceColumn() override;
    void DefaultNameColumn(QStringList& titles) override;
    void DefaultValueColumn(QStringList& cells, CAppParam* param) override;

private:
    friend class CAppDynamic;
    static void _ResourcesInit(CAppResources* resources);

    std::unique_ptr<CAppToolsLnk::DumpExchStruct> m_pExchanger;
    quint32 m_dwBitOffset = 0;
    quint32 m_dwLastBitSize = 0;
};
