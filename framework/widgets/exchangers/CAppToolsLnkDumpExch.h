#pragma once
// The exchangers of the dump editor: a byte array with the display options
// that its class profile allows, a mailbox's data area, and a parameter's
// raw record edited as a block of fixed length.

#include "CAppDataRecord.h"
#include "CAppToolsLnkParamExch.h"
#include "KORVO_Kel_export.h"

class CAppCtrlEditDump;
class CAppParamArray;
class CAppParamMail;
class CAppResources;

namespace CAppToolsLnk {

class KORVO_KEL_EXPORT DumpExchArray : public ParamExch<CAppCtrlEditDump, CAppParamArray>
{
public:
    // The options word: bases, byte orders, cell sizes, panes, columns,
    // the filler and the hidden menu groups.
    static constexpr quint32 OPTION_BINARY = 0x80000000;
    static constexpr quint32 OPTION_OCTAL = 0x40000000;
    static constexpr quint32 OPTION_HEXA = 0x20000000;
    static constexpr quint32 OPTION_DECIMAL = 0x10000000;
    static constexpr quint32 OPTION_FLOAT = 0x08000000;
    static constexpr quint32 OPTION_SIGNED = 0x02000000;
    static constexpr quint32 OPTION_UNSIGNED = 0x01000000;
    static constexpr quint32 OPTION_INTEL = 0x00800000;
    static constexpr quint32 OPTION_MOTOROLA = 0x00400000;
    static constexpr quint32 OPTION_8BITS = 0x00200000;
    static constexpr quint32 OPTION_16BITS = 0x00100000;
    static constexpr quint32 OPTION_32BITS = 0x00080000;
    static constexpr quint32 OPTION_ADDRESS = 0x00020000;
    static constexpr quint32 OPTION_ADDRESS_WIDTH = 0x00010000;
    static constexpr quint32 OPTION_DATA = 0x00008000;
    static constexpr quint32 OPTION_ASCII = 0x00004000;
    static constexpr quint32 OPTION_COLUMNS_1 = 0x00002000;
    static constexpr quint32 OPTION_COLUMNS_2 = 0x00001000;
    static constexpr quint32 OPTION_COLUMNS_4 = 0x00000800;
    static constexpr quint32 OPTION_COLUMNS_8 = 0x00000400;
    static constexpr quint32 OPTION_COLUMNS_16 = 0x00000200;
    static constexpr quint32 OPTION_SPACE = 0x00000100;
    static constexpr quint32 OPTION_HIDE_FORMAT = 0x00000080;
    static constexpr quint32 OPTION_HIDE_CLIPBOARD = 0x00000040;

    // A null control raises "Bad pointer".
    explicit DumpExchArray(CAppCtrlEditDump* control);
    ~DumpExchArray() override;

    // A null pointer raises "Bad pointer".
    void SetResources(CAppResources* resources) override;
    // A parameter that is no byte array raises "Bad pointer".
    void SetParam(CAppParam* param) override;
    int ParamToCtrl() override;
    int CtrlToParam() override;

    // What the class profile's lists allow, the first of each list being a
    // default, and the filler character.
    int GetMenuOptions(quint32& allowed, quint32& defaults, wchar_t& filler);
    // The editor's current display as an options word; left as it is when
    // that would be 0.
    void GetMenuOptions(quint32& options);
    void SetMenuOptions(quint32 allowed, quint32 options, wchar_t filler);
    void SetOptionBit(quint32& allowed, quint32& defaults, quint32 bit, int& first);
    int SetDataToCtrl();
    int GetCtrlToData();

protected:
    CAppResources* m_pOwnResources = nullptr;
};

// A mailbox's data area (field 20), 1536 bytes at most; only the display
// options go back.
class KORVO_KEL_EXPORT DumpExchMail : public DumpExchArray
{
public:
    explicit DumpExchMail(CAppCtrlEditDump* control);
    ~DumpExchMail() override;

    void SetParam(CAppParam* param) override;
    int ParamToCtrl() override;
    int CtrlToParam() override;

private:
    CAppParamMail* m_pMail = nullptr;
};

class KORVO_KEL_EXPORT DumpExchStruct : public ParamExch<CAppCtrlEditDump, CAppParam>
{
public:
    explicit DumpExchStruct(CAppCtrlEditDump* control);
    ~DumpExchStruct() override;

    // A null parameter raises "Bad pointer".
    void SetParam(CAppParam* param) override;
    int ParamToCtrl() override;
    // 0 when the parameter refuses the bytes: the page stays.
    int CtrlToParam() override;

private:
    CAppDataRecord m_Record;
};

} // namespace CAppToolsLnk
