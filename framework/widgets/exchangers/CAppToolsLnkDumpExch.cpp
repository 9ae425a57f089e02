/*
 * Moves bytes and display options between parameters and the dump editor. For a byte array the
 * class profile yields an allowed word, a defaults word and a filler; the options stored in the
 * parameter, or the defaults when none are stored, then set up the editor, and its display is read
 * back into the parameter when the page is left. The mailbox kind reuses that option path with
 * another source of bytes. The structure kind has no options and runs the parameter's own
 * serialization through a record in both directions. Parameter and resources must be set before
 * the first ParamToCtrl.
 */
#include "CAppToolsLnkDumpExch.h"

#include "CAppCtrlEditDump.h"
#include "CAppException.h"
#include "CAppParamArray.h"
#include "CAppParamListKey.h"
#include "CAppParamMail.h"
#include "CAppResources.h"
#include "CAppTools.h"

namespace CAppToolsLnk {

namespace {

using Dump = CAppCtrlEditDump;

constexpr unsigned kMailDataField = 20;
constexpr int kMailDataMost = 1536;
constexpr wchar_t kDefaultFiller = L' ';

// A bit of the options word and the menu item it shows.
struct MenuBit
{
    quint32 bit;
    unsigned item;
};

// Octal, float, the filler and the two hide bits have no item here, so allowing them shows nothing
// in the menu. The entries for 2, 4 and 8 columns rely on their ids following ID_COLUMNS_1 without
// a gap.
const MenuBit kMenuBits[] = {
    {DumpExchArray::OPTION_BINARY, Dump::ID_BINARY},
    {DumpExchArray::OPTION_HEXA, Dump::ID_HEXA},
    {DumpExchArray::OPTION_DECIMAL, Dump::ID_DECIMAL},
    {DumpExchArray::OPTION_SIGNED, Dump::ID_SIGNED},
    {DumpExchArray::OPTION_UNSIGNED, Dump::ID_UNSIGNED},
    {DumpExchArray::OPTION_INTEL, Dump::ID_INTEL},
    {DumpExchArray::OPTION_MOTOROLA, Dump::ID_MOTOROLA},
    {DumpExchArray::OPTION_8BITS, Dump::ID_8BITS},
    {DumpExchArray::OPTION_16BITS, Dump::ID_16BITS},
    {DumpExchArray::OPTION_32BITS, Dump::ID_32BITS},
    {DumpExchArray::OPTION_ADDRESS, Dump::ID_ADDRESS},
    {DumpExchArray::OPTION_ADDRESS_WIDTH, Dump::ID_ADDRESS_WIDTH},
    {DumpExchArray::OPTION_DATA, Dump::ID_DATA},
    {DumpExchArray::OPTION_ASCII, Dump::ID_ASCII},
    {DumpExchArray::OPTION_COLUMNS_1, Dump::ID_COLUMNS_1},
    {DumpExchArray::OPTION_COLUMNS_2, Dump::ID_COLUMNS_1 + 1},
    {DumpExchArray::OPTION_COLUMNS_4, Dump::ID_COLUMNS_1 + 2},
    {DumpExchArray::OPTION_COLUMNS_8, Dump::ID_COLUMNS_1 + 3},
    {DumpExchArray::OPTION_COLUMNS_16, Dump::ID_COLUMNS_16},
};

// The column counts by option bit, in the order the options pick them.
struct ColumnBit
{
    quint32 bit;
    int columns;
};

const ColumnBit kColumnBits[] = {
    {DumpExchArray::OPTION_COLUMNS_1, 1},   {DumpExchArray::OPTION_COLUMNS_2, 2},
    {DumpExchArray::OPTION_COLUMNS_4, 4},   {DumpExchArray::OPTION_COLUMNS_8, 8},
    {DumpExchArray::OPTION_COLUMNS_16, 16},
};

// The seven profile lists, in the order they are read, with the bits that
// apply when the list is missing (the first is the default).
struct OptionList
{
    const char16_t* key;
    std::initializer_list<quint32> missing;
};

// The position in this table is the case number in EntryBit, so both must be reordered together. A
// profile with none of these lists gives the defaults decimal, 8 bits, Intel, data and 8 columns,
// which is 0x10A08400.
const OptionList kOptionLists[] = {
    {u"SYS_FORMAT_VALUE",
     {DumpExchArray::OPTION_DECIMAL, DumpExchArray::OPTION_BINARY, DumpExchArray::OPTION_OCTAL,
      DumpExchArray::OPTION_HEXA}},
    {u"SYS_OPTION_BITS",
     {DumpExchArray::OPTION_8BITS, DumpExchArray::OPTION_16BITS, DumpExchArray::OPTION_32BITS}},
    {u"SYS_OPTION_IM", {DumpExchArray::OPTION_INTEL, DumpExchArray::OPTION_MOTOROLA}},
    {u"SYS_OPTION_VIEW",
     {DumpExchArray::OPTION_DATA, DumpExchArray::OPTION_ADDRESS, DumpExchArray::OPTION_ASCII,
      DumpExchArray::OPTION_ADDRESS_WIDTH}},
    {u"SYS_OPTION_NBCOL",
     {DumpExchArray::OPTION_COLUMNS_8, DumpExchArray::OPTION_COLUMNS_1, DumpExchArray::OPTION_COLUMNS_2,
      DumpExchArray::OPTION_COLUMNS_4, DumpExchArray::OPTION_COLUMNS_16}},
    {u"SYS_OPTION_SPACE", {}},
    {u"SYS_OPTION_MENU_HIDE", {}},
};

// Never returns 0: a base without a case of its own counts as decimal, so no entry of the format
// list is skipped.
quint32 FormatBit(const QString& text)
{
    switch (CAppTools::GetFormatBase(text)) {
    case CAppTools::BASE_BINARY:
        return DumpExchArray::OPTION_BINARY;
    case CAppTools::BASE_OCTAL:
        return DumpExchArray::OPTION_OCTAL;
    case CAppTools::BASE_HEXADECIMAL:
        return DumpExchArray::OPTION_HEXA;
    case CAppTools::BASE_FLOAT:
        return DumpExchArray::OPTION_FLOAT;
    default:
        return DumpExchArray::OPTION_DECIMAL;
    }
}

// A number of the entry, or 0 when it does not convert.
quint32 EntryNumber(const QString& text)
{
    // The conversion reports failure by throwing an int. The 0 returned for it matches no cell
    // size and no column count, so the entry is passed over like an unknown one.
    try {
        return CAppTools::StringToDwordThrow(text, 0, CAppTools::BASE_ALL_INTEGER);
    } catch (int) {
        return 0;
    }
}

// The bit an entry of the list maps to, or 0.
quint32 EntryBit(int list, const QString& text)
{
    switch (list) {
    case 0:
        return FormatBit(text);
    case 1: {
        const quint32 bits = EntryNumber(text);
        return bits == 8    ? DumpExchArray::OPTION_8BITS
               : bits == 16 ? DumpExchArray::OPTION_16BITS
               : bits == 32 ? DumpExchArray::OPTION_32BITS
                            : 0;
    }
    case 2:
        return text == u"Intel"      ? DumpExchArray::OPTION_INTEL
               : text == u"Motorola" ? DumpExchArray::OPTION_MOTOROLA
                                     : 0;
    case 3:
        return text == u"Address" ? DumpExchArray::OPTION_ADDRESS
               : text == u"4/8"   ? DumpExchArray::OPTION_ADDRESS_WIDTH
               : text == u"Data"  ? DumpExchArray::OPTION_DATA
               : text == u"Ascii" ? DumpExchArray::OPTION_ASCII
                                  : 0;
    case 4: {
        const quint32 columns = EntryNumber(text);
        for (const ColumnBit& entry : kColumnBits) {
            if (static_cast<quint32>(entry.columns) == columns)
                return entry.bit;
        }
        return 0;
    }
    case 5:
        // Only an entry of exactly one character counts. GetMenuOptions takes the character itself
        // as the filler.
        return text.size() == 1 ? DumpExchArray::OPTION_SPACE : 0;
    case 6:
        return text == u"Format"      ? DumpExchArray::OPTION_HIDE_FORMAT
               : text == u"Clipboard" ? DumpExchArray::OPTION_HIDE_CLIPBOARD
                                      : 0;
    default:
        return 0;
    }
}

// The parameter's class profile, or null when the resources have none.
CAppParamGroup* ClassProfile(CAppResources* resources, CAppParam* param)
{
    if (!resources || !param)
        return nullptr;
    try {
        return resources->FindProfile(param);
    } catch (const CAppException&) {
        return nullptr;
    }
}

} // namespace

// Byte array.

DumpExchArray::DumpExchArray(CAppCtrlEditDump* control) : ParamExch(control) {}

DumpExchArray::~DumpExchArray() = default;

void DumpExchArray::SetResources(CAppResources* resources)
{
    // Only the pointer is kept and it is used at each activation, so the resources must outlive
    // that use.
    m_pOwnResources = Required(resources);
}

void DumpExchArray::SetParam(CAppParam* param)
{
    BindParam(param);
}

// Each bit is allowed, but only the one that finds first still set becomes a default. The caller
// sets first to 1 again for each list.
void DumpExchArray::SetOptionBit(quint32& allowed, quint32& defaults, quint32 bit, int& first)
{
    allowed |= bit;
    if (first) {
        defaults |= bit;
        first = 0;
    }
}

int DumpExchArray::GetMenuOptions(quint32& allowed, quint32& defaults, wchar_t& filler)
{
    allowed = 0;
    defaults = 0;
    CAppParamGroup* profile = ClassProfile(m_pOwnResources, m_pParam);
    // Without a profile both words stay 0 and filler keeps the caller's value.
    if (!profile)
        return 1;
    for (int list = 0; list < static_cast<int>(std::size(kOptionLists)); ++list) {
        int first = 1;
        CAppParamListKey* entries = nullptr;
        const QString key = QString::fromUtf16(kOptionLists[list].key);
        // The built-in bits stand in only for a list that is missing. A list that exists but holds
        // no known entry adds nothing.
        if (!CAppResources::FindWithDefault<CAppParamListKey>(profile, key, entries) || !entries) {
            for (quint32 bit : kOptionLists[list].missing)
                SetOptionBit(allowed, defaults, bit, first);
            continue;
        }
        for (unsigned i = 0; i < entries->GetCount(); ++i) {
            const QString text = entries->GetAt(i);
            const quint32 bit = EntryBit(list, text);
            // Skipping leaves first set, so the default is the first entry that is understood:
            // cell sizes 12, 16 and 8 allow 0x00300000 and make 16 bits, 0x00100000, the default.
            if (bit == 0)
                continue;
            // With several one-character entries the last one gives the filler.
            if (bit == OPTION_SPACE)
                filler = static_cast<wchar_t>(text.at(0).unicode());
            SetOptionBit(allowed, defaults, bit, first);
        }
    }
    return 1;
}

// allowed decides which menu items show, the filler and the hidden groups; options decides the
// display itself. Options stored earlier therefore cannot bring back a group that the profile
// hides.
void DumpExchArray::SetMenuOptions(quint32 allowed, quint32 options, wchar_t filler)
{
    for (const MenuBit& entry : kMenuBits)
        m_pCtrl->SetMenuVisible(entry.item, (allowed & entry.bit) != 0);
    // The order settles a word with several bases: 0x30000000 holds hexadecimal and decimal and
    // gives hexadecimal. Octal or float alone leaves the editor's base as it is.
    if (options & OPTION_BINARY) {
        m_pCtrl->SetBase(Dump::BASE_BINARY);
    } else if (options & OPTION_HEXA) {
        m_pCtrl->SetBase(Dump::BASE_HEXA);
    } else if (options & OPTION_DECIMAL) {
        m_pCtrl->SetBase(Dump::BASE_DECIMAL);
        m_pCtrl->SetSigne((options & OPTION_SIGNED) != 0);
    }
    if (options & OPTION_INTEL)
        m_pCtrl->SetTypeAffichage(0);
    else if (options & OPTION_MOTOROLA)
        m_pCtrl->SetTypeAffichage(1);
    // The fewest columns win: a word with the bits for 4 and 16 sets 4.
    for (const ColumnBit& entry : kColumnBits) {
        if (options & entry.bit) {
            m_pCtrl->SetBPR(entry.columns);
            break;
        }
    }
    m_pCtrl->SetOptions((options & OPTION_ADDRESS) != 0, (options & OPTION_DATA) != 0,
                        (options & OPTION_ASCII) != 0, (options & OPTION_ADDRESS_WIDTH) != 0);
    if (allowed & OPTION_SPACE)
        m_pCtrl->SetSpaceChar(static_cast<char>(filler));
    if (allowed & OPTION_HIDE_FORMAT)
        m_pCtrl->RemoveAllItems();
    if (allowed & OPTION_HIDE_CLIPBOARD)
        m_pCtrl->RemoveClipboardItems();
}

void DumpExchArray::GetMenuOptions(quint32& options)
{
    quint32 result = 0;
    switch (m_pCtrl->GetBase()) {
    case Dump::BASE_BINARY:
        result |= OPTION_BINARY;
        break;
    case Dump::BASE_HEXA:
        result |= OPTION_HEXA;
        break;
    // Any base other than binary and hexadecimal is stored as decimal.
    default:
        result |= OPTION_DECIMAL | (m_pCtrl->GetSigne() ? OPTION_SIGNED : 0u);
        break;
    }
    // One of the two byte order bits is always set, so a word read from the editor is never 0 and
    // SetDataToCtrl cannot mistake it for one that was never stored. The filler and hide bits are
    // not collected, since they come from the profile at each activation.
    result |= m_pCtrl->GetTypeAffichage() == 0 ? OPTION_INTEL : OPTION_MOTOROLA;
    for (const ColumnBit& entry : kColumnBits) {
        if (m_pCtrl->GetBPR() == entry.columns)
            result |= entry.bit;
    }
    int address = 0, data = 0, ascii = 0, longAddress = 0;
    m_pCtrl->GetOptions(address, data, ascii, longAddress);
    result |= (address ? OPTION_ADDRESS : 0u) | (data ? OPTION_DATA : 0u) | (ascii ? OPTION_ASCII : 0u) |
              (longAddress ? OPTION_ADDRESS_WIDTH : 0u);
    if (result != 0)
        options = result;
}

int DumpExchArray::SetDataToCtrl()
{
    CAppParamArray* array = BoundParam();
    quint32 options = array->GetDumpOptions();
    quint32 allowed = 0;
    quint32 defaults = 0;
    wchar_t filler = kDefaultFiller;
    GetMenuOptions(allowed, defaults, filler);
    // 0 means that no options are stored yet. The defaults are written to the parameter at once,
    // so merely showing the page can change it.
    if (options == 0) {
        array->SetDumpOptions(defaults);
        options = defaults;
    }
    SetMenuOptions(allowed, options, filler);
    return 1;
}

int DumpExchArray::GetCtrlToData()
{
    quint32 options = 0;
    GetMenuOptions(options);
    BoundParam()->SetDumpOptions(options);
    return 1;
}

int DumpExchArray::ParamToCtrl()
{
    QByteArray bytes;
    BoundParam()->GetData(bytes);
    SetDataToCtrl();
    m_pCtrl->SetData(bytes);
    return 1;
}

int DumpExchArray::CtrlToParam()
{
    QByteArray bytes;
    m_pCtrl->GetData(bytes);
    BoundParam()->SetData(bytes);
    return GetCtrlToData();
}

// Mailbox.

DumpExchMail::DumpExchMail(CAppCtrlEditDump* control) : DumpExchArray(control) {}

DumpExchMail::~DumpExchMail() = default;

void DumpExchMail::SetParam(CAppParam* param)
{
    // Checked before the base class binds, so a parameter of the wrong class raises while the
    // earlier binding is intact.
    m_pMail = Required(dynamic_cast<CAppParamMail*>(param));
    // The base binding is needed too, because the display options are read and stored through
    // BoundParam().
    DumpExchArray::SetParam(param);
}

int DumpExchMail::ParamToCtrl()
{
    QByteArray bytes;
    Required(m_pMail)->GetField(kMailDataField, bytes);
    SetDataToCtrl();
    m_pCtrl->SetData(bytes);
    m_pCtrl->SetMaxLength(kMailDataMost);
    return 1;
}

int DumpExchMail::CtrlToParam()
{
    return GetCtrlToData();
}

// Structure.

DumpExchStruct::DumpExchStruct(CAppCtrlEditDump* control) : ParamExch(control) {}

DumpExchStruct::~DumpExchStruct() = default;

void DumpExchStruct::SetParam(CAppParam* param)
{
    BindParam(param);
}

int DumpExchStruct::ParamToCtrl()
{
    // The record is a member used in both directions, so bytes left from an earlier exchange are
    // cleared before the parameter writes itself into it.
    m_Record.SetData(QByteArray());
    m_Record.SetModeLoad(0);
    BoundParam()->DataSerialize(&m_Record);
    QByteArray bytes;
    m_Record.GetData(bytes);
    // Equal limits keep the user from adding or removing bytes: a record of 12 bytes has to come
    // back as 12, since CtrlToParam has the parameter read the same layout again.
    m_pCtrl->SetMinLength(m_Record.GetSize());
    m_pCtrl->SetMaxLength(m_Record.GetSize());
    m_pCtrl->SetData(bytes);
    return 1;
}

int DumpExchStruct::CtrlToParam()
{
    QByteArray bytes;
    m_pCtrl->GetData(bytes);
    m_Record.SetData(bytes);
    // Mode 1 turns the same DataSerialize call round, so the parameter now reads from the record.
    m_Record.SetModeLoad(1);
    try {
        BoundParam()->DataSerialize(&m_Record);
    } catch (const CAppException&) {
        return 0;
    }
    return 1;
}

} // namespace CAppToolsLnk
