// The full item implementation: construction, names and their checks.

#include "CUseTag.h"

#include "CListViewTag.h"
#include "ConsoleStrings.h"
#include "ItemHost.h"
#include "ItemTexts.h"
#include "MessageBoxes.h"

#include "CAppFormat.h"

namespace {

// Checks and assigns the names of devices and items on one board and channel, and works out where
// modules and items start. Devices are found in m_devices under a key made from their tree handle.
// The int checks return 1 for accepted and 0 for refused, and the Check methods show the error
// themselves, so callers need not. A device name must be unique in this channel's map and in the
// stores of the other channels, while item names are compared within the modules passed in.
constexpr QChar kNameSeparator = u'-';
constexpr int kDefaultNameCandidates = 27 * 26; // DEVICE-A to DEVICEZ-Z
// Used for a device without a record, so that the comparison by number does not pass over a listed
// device as the one being named.
constexpr int kNoDeviceNumber = 0xFFFF;

bool isUpperLetter(QChar character)
{
    return character >= u'A' && character <= u'Z';
}

bool isDigit(QChar character)
{
    return character >= u'0' && character <= u'9';
}

} // namespace

CUseTag::CUseTag(ItemHost& host, CDeviceMap& devices, int board, int channel)
    : m_devices(devices), m_nBoard(board), m_nChannel(channel), m_host(host)
{
}

CUseTag::~CUseTag()
{
    // Closes a wait still open, so the host is not left waiting once the object is gone.
    EndWait();
}

void CUseTag::SetItemViews(CListViewTag* outputView, CListViewTag* inputView)
{
    m_pOutputView = outputView;
    m_pInputView = inputView;
}

QString CUseTag::DeviceKey(HTREEITEM device)
{
    // The handle is written in decimal: 0x1F0 gives "hEquip 496". Records must be stored under the
    // same form for Lookup to find them.
    return QStringLiteral("hEquip ") + QString::number(reinterpret_cast<quintptr>(device));
}

void CUseTag::ShowError(const QString& text)
{
    m_host.ShowItemMessage(text, mb::kOk | mb::kIconError);
}

// Accepts ASCII capitals, digits and '-' after a leading capital; devices may also use '_' and
// '.', and '*' needs allowStar. PUMP_1 passes as a device name but not as an item name, and 1PUMP
// fails as both. The length limit applies to items alone.
int CUseTag::CheckName(QString name, int allowStar, int isDevice)
{
    if (!isDevice && name.size() > kMaxItemNameLength) {
        ShowError(KelFormat(QString::fromUtf16(kItemNameTooLongText), unsigned(kMaxItemNameLength)));
        return 0;
    }
    if (name.isEmpty() || !isUpperLetter(name.front())) {
        ShowError(QString::fromUtf16(isDevice ? kDeviceNameFirstText : kItemNameFirstText));
        return 0;
    }
    for (QChar character : name) {
        const bool accepted = isUpperLetter(character) || isDigit(character) || character == kNameSeparator ||
                              (allowStar && character == u'*') ||
                              (isDevice && (character == u'_' || character == u'.'));
        if (!accepted) {
            ShowError(QString::fromUtf16(isDevice ? kDeviceNameInvalidText : kItemNameInvalidText));
            return 0;
        }
    }
    return 1;
}

int CUseTag::CheckItemNameLength(const QString& name)
{
    if (name.size() <= kMaxItemNameLength)
        return 1;
    ShowError(KelFormat(QString::fromUtf16(kItemNameTooLongText), unsigned(kMaxItemNameLength)));
    return 0;
}

int CUseTag::CheckItemRoot(QString& root)
{
    if (root.size() > kMaxItemRootLength) {
        ShowError(ConsoleString(kRootTooLongText));
        return 0;
    }
    return CheckName(root, 0, 0);
}

int CUseTag::CheckDeviceName(HTREEITEM device, QString& name)
{
    if (!CheckName(name, 0, 1))
        return 0;
    const st_topic* record = m_devices.Lookup(DeviceKey(device));
    // The device's own number is left out of the search, so keeping its present name is not
    // refused as a duplicate.
    if (IsDeviceNameUsed(record ? record->nEquip : kNoDeviceNumber, name)) {
        ShowError(ConsoleString(kDeviceNameUsedText));
        return 0;
    }
    return 1;
}

int CUseTag::SetDeviceName(HTREEITEM device, QString& name)
{
    if (!CheckDeviceName(device, name))
        return 0;
    st_topic* record = m_devices.Lookup(DeviceKey(device));
    // CheckDeviceName also accepts a device without a record, so the record has to be tested here
    // before the name is stored.
    if (!record) {
        ShowError(QString::fromUtf16(kDeviceNotInMapText));
        return 0;
    }
    record->strName = name;
    return 1;
}

int CUseTag::GetDeviceName(HTREEITEM device, QString* name)
{
    const st_topic* record = m_devices.Lookup(DeviceKey(device));
    // An empty stored name counts as no name; on 0 the caller's string is unchanged.
    if (!record || record->strName.isEmpty() || !name)
        return 0;
    *name = record->strName;
    return 1;
}

void CUseTag::GetDefaultDeviceName(QString* name, int number)
{
    if (!name)
        return;
    for (int candidate = 0; candidate < kDefaultNameCandidates; ++candidate) {
        QString text = QStringLiteral("DEVICE");
        // The first 26 candidates have no extra letter, hence the -1: 0 gives DEVICE-A, 25
        // DEVICE-Z, 26 DEVICEA-A and 701 DEVICEZ-Z.
        if (candidate / 26 != 0)
            text += QChar(u'A' + candidate / 26 - 1);
        text += kNameSeparator;
        text += QChar(u'A' + candidate % 26);
        *name = text;
        // The candidate is stored before this test, so if all 702 are taken the name ends as
        // DEVICEZ-Z.
        if (!IsDeviceNameUsed(number, text))
            return;
    }
}

int CUseTag::GetModuleName(HTREEITEM device, const QString& moduleKey, QString* name)
{
    const st_topic* record = m_devices.Lookup(DeviceKey(device));
    if (!record)
        return 0;
    for (const auto& module : record->modules)
        if (module->strKey == moduleKey) {
            // A null name turns the call into a plain test for the module.
            if (name)
                *name = module->strRoot;
            return 1;
        }
    return 0;
}

int CUseTag::IsDeviceNameUsed(int number, const QString& name)
{
    for (const auto& device : m_devices.Devices())
        if (device->nEquip != number && device->strName == name)
            return 1;
    // Boards are numbered from 1 and channels from 0; the search ends at the first board number
    // the host does not have.
    for (int board = 1; board <= 8 && m_host.HasItemBoard(board); ++board)
        for (int channel = 0; channel < m_host.ItemBoardChannelCount(board); ++channel) {
            // This channel was searched through m_devices above, so its store is not consulted.
            if (board == m_nBoard && channel == m_nChannel)
                continue;
            if (m_host.ItemChannelProtocol(board, channel) != 0 && IsNameInStore(board, channel, name))
                return 1;
        }
    return 0;
}

bool CUseTag::IsItemNameUsed(const st_tag* item, const QString& name,
                             const std::vector<std::unique_ptr<st_module>>& modules)
{
    for (const auto& module : modules)
        for (const auto& other : module->items)
            if (other.get() != item && other->strName == name)
                return true;
    return false;
}

qint64 CUseTag::GetItemByteOffset(const st_topic& device, st_tag& item)
{
    // The call also changes the item: its syntax text is emptied, even when the item is in no
    // module.
    item.strSyntax.clear();
    qint64 offset = 0;
    for (const auto& module : device.modules) {
        for (const auto& candidate : module->items)
            if (candidate.get() == &item)
                return offset;
        // Adds up the modules before the item's own, on its output or input side; the sum is
        // returned undivided, without the item's place inside its module.
        offset += item.dwDirection == kItemOutput ? module->nOutputSize : module->nInputSize;
    }
    return offset;
}

int CUseTag::GetModuleByteOffset(const st_topic& device, const st_module& module, quint32 direction)
{
    qint64 bits = 0;
    for (const auto& candidate : device.modules) {
        if (candidate.get() == &module)
            break;
        bits += direction == kItemOutput ? candidate->nOutputSize : candidate->nInputSize;
    }
    // Sizes are summed in bits and the division drops a remainder: 16 and 12 bits before the
    // module give 28 / 8 = 3. A module not in the device gets the total of all modules.
    return int(bits / 8);
}

void CUseTag::BeginWait()
{
    // Waits are not counted: repeated calls reach the host once, and a single EndWait ends them.
    if (m_bWaiting)
        return;
    m_bWaiting = true;
    m_host.BeginItemWait();
}

void CUseTag::EndWait()
{
    if (!m_bWaiting)
        return;
    m_bWaiting = false;
    m_host.EndItemWait();
}
