// Synchronize on the online parameter page: every listed parameter read
// from the device (write-only ones excepted), compared with the
// configuration's value, and on the user's choice the configuration's
// values written into the device or the device's taken.

#include "CPageParamOnline.h"

#include "EdsParamEditorTools.h"
#include "ParamOnlineLevels.h"

#include "CMFCCtrlList.h"

#include "BaseHostMessages.h"
#include "BaseNeighbours.h"
#include "UserBitParams.h"
#include "UserConfigKeys.h"
#include "UserParamEnumSingleEIP.h"
#include "UserParamHelpers.h"
#include "UserParamNumAndEnum.h"
#include "UserParamNumericEIP.h"
#include "UserParamPath.h"
#include "UserParamString.h"
#include "UserServices.h"

#include "CAppHostInterface.h"
#include "CAppParamArray.h"
#include "CAppParamEnumSingle.h"
#include "CAppParamGroup.h"
#include "CAppParamNumeric.h"
#include "CAppParamValue.h"
#include "CAppTools.h"

#include "wire/ByteReader.h"

#include <array>
#include <stdexcept>

using namespace paramonline;

namespace {

constexpr unsigned kNothingReadText = 11166;
constexpr unsigned kSyncErrorText = 11167;
constexpr unsigned kValuesSentText = 11320;
constexpr unsigned kSameValuesText = 11322;
constexpr unsigned kUnexpectedValueText = 11353;
constexpr unsigned kGetActionText = 11369;
constexpr unsigned kTakenCountText = 11534;
constexpr unsigned kSentCountText = 11536;
constexpr unsigned kWriteOnlyText = 11590;
constexpr unsigned kApplyNeededText = 11591;
constexpr unsigned kSaveNeededText = 11592;
constexpr unsigned kValuesTakenText = 11620;
// This is what the dialog's run returns, while the two values below are what it leaves in choice,
// so a 0 or 1 is not to be compared with the run's result.
constexpr int kSyncCancelled = 2;
constexpr int kSendChoice = 0;
constexpr int kReceiveChoice = 1;

// The value stored into a parameter of a value or enumeration kind.
void setParamVariant(CAppParam* param, const CAppVariant& value)
{
    if (auto* plain = dynamic_cast<CAppParamValue*>(param))
        plain->SetVariant(value);
    else if (auto* enumeration = dynamic_cast<CAppParamEnumSingle*>(param))
        enumeration->SetVariant(value);
}

bool isPlainEnumeration(CAppParam* param)
{
    // GetPathAndDescriptor gives a plain enumeration no path, so FillParamList does not list one
    // by itself; one found in the rows is a bit line.
    return param && param->GetRuntimeClass() == CAppParamEnumSingle::GetThisClass();
}

// A bit string's value in the width of its EDS type.
CAppVariant bitStringValue(const CUserParamEnumSingleEIP* enumeration)
{
    // The type chosen here also decides how the reply is read, since DecodeDeviceValue follows the
    // tool value's type. A bit string of type 0xD2 becomes a 16-bit value, so only the first two
    // reply bytes enter the comparison.
    const quint32 value = enumeration->GetCurrentValue();
    switch (enumeration->GetEdsType()) {
    case 1:
    case 0xD2:
        return CAppVariant(static_cast<quint16>(value));
    case 24:
    case 0xD1:
        return CAppVariant(static_cast<quint8>(value));
    default:
        return CAppVariant(value);
    }
}

// Whether the enumeration has an entry of the value.
bool hasEntry(CAppParamEnumSingle* enumeration, quint32 value)
{
    for (unsigned index = 0; index < enumeration->GetCount(); ++index) {
        quint32 entry = 0;
        QString text;
        enumeration->GetEntry(index, entry, text);
        if (entry == value)
            return true;
    }
    return false;
}

// Refuses (raises) a device value the parameter cannot hold: a number
// outside its limits, an enumeration value without an entry.
void checkDeviceValue(CAppParam* param, const CAppVariant& value)
{
    // This has to run before the value is stored: the raise leaves the parameter as it was and is
    // caught entry by entry in receiveEntries. With limits of 0 to 100 a device value of 120
    // raises. Other kinds, such as strings, pass without a test.
    if (auto* numeric = dynamic_cast<CAppParamNumeric*>(param)) {
        if (!edseditor::IsWithinLimits(value, numeric->GetMinValue(), numeric->GetMaxValue()))
            throw std::range_error("device value outside the limits");
    } else if (auto* enumeration = dynamic_cast<CAppParamEnumSingle*>(param)) {
        if (!hasEntry(enumeration, VariantToUInt32(value)))
            throw std::range_error("device value without an entry");
    }
}

void hostOutput(const QString& text, int level)
{
    SendHostMessage(text + u'\n', level);
}

} // namespace

// Holds both values of one parameter from the reading to the writing, so what is sent is the
// configuration's value as it stood when the entry was made. isPath tells which pair counts: the
// byte arrays for a path, the variants otherwise. An entry left at kNotRead is neither compared,
// sent nor taken.
struct CPageParamOnline::SyncEntry
{
    CAppParam* param = nullptr;
    QString path;
    quint16 descriptor = 0;
    quint8 status = kNotRead;
    bool isPath = false;
    CUserParamEnumSingleEIP* enumeration = nullptr;
    CAppVariant toolValue;
    CAppVariant deviceValue;
    QByteArray toolBytes;
    QByteArray deviceBytes;
};

void CPageParamOnline::OnButtonSynchronize()
{
    try {
        CMFCCtrlList* rows = list();
        if (rows->GetCount() == 0)
            return;
        CAppParamArray* address = nullptr;
        // A missing device or a short address raises before anything is sent, and the handler at
        // the end turns that into the error message.
        if (!m_pDevice || !m_pDevice->GetAt<CAppParamArray>(userkeys::kAddress, address) || !address ||
            address->GetSize() < 4)
            RaiseBadPointer("CPageParamOnline", __LINE__);
        // The address as stored: the first octet in the lowest byte.
        korvo::wire::ByteReader bytes(address->GetData(), 4);
        const quint32 ip = bytes.u32le();

        QList<SyncEntry> entries;
        {
            const kel::detail::WaitCursor wait;
            readEntries(ip, entries);
        }
        bool anyRead = false;
        bool different = false;
        {
            const kel::detail::WaitCursor wait;
            // One difference is enough to ask the user, so the loop stops at the first. A
            // write-only entry cannot be compared and counts as different, which keeps the way
            // open for sending its value.
            for (const SyncEntry& entry : entries) {
                if (entry.status == kNotRead)
                    continue;
                anyRead = true;
                if (entry.status == kWriteOnlyEntry)
                    different = true;
                else if (entry.isPath)
                    different = entry.deviceBytes != entry.toolBytes;
                else
                    different = IsValueDifferent(entry.deviceValue, entry.toolValue);
                if (different)
                    break;
            }
        }
        if (!anyRead || !different) {
            CAppTools::MessageBoxW(ProtocolString(anyRead ? kSameValuesText : kNothingReadText),
                                   kBoxInformation);
            return;
        }
        int choice = kSendChoice;
        CDeviceDialogService* dialogs = GetDeviceDialogService();
        // Without a dialog service, or after a cancel, neither side is changed: up to here the
        // device has only been read.
        if (!dialogs || dialogs->RunSynchroParam(choice) == kSyncCancelled)
            return;
        if (choice == kSendChoice)
            sendEntries(ip, entries);
        else if (choice == kReceiveChoice)
            receiveEntries(entries);
    } catch (...) {
        CAppTools::MessageBoxW(ProtocolString(kSyncErrorText), kBoxOk);
    }
}

void CPageParamOnline::readEntries(quint32 ip, QList<SyncEntry>& entries)
{
    CMFCCtrlList* rows = list();
    QList<CAppParam*> owners;
    for (int row = 0; row < rows->GetCount(); ++row) {
        CAppParam* param = rows->GetParam(row);
        if (!param)
            continue;
        // A bit line is replaced by its bit string, and only the first line of each gets that far.
        // With lines for bits 0, 3 and 5 the bit string is read once and the other two rows are
        // passed over.
        if (isPlainEnumeration(param)) {
            param = TakeBitStringOwner(param, owners);
            if (!param)
                continue;
        }
        SyncEntry entry;
        entry.param = param;
        GetPathAndDescriptor(param, entry.path, entry.descriptor);
        entry.enumeration = dynamic_cast<CUserParamEnumSingleEIP*>(param);
        if (auto* path = dynamic_cast<CUserParamPath*>(param)) {
            path->GetData(entry.toolBytes);
            entry.isPath = true;
        } else if (entry.enumeration && IsBitStringDataType(entry.enumeration->GetEdsType())) {
            entry.toolValue = bitStringValue(entry.enumeration);
        } else {
            entry.toolValue = ParamVariant(param);
        }
        // A write-only parameter is not requested from the device. It keeps its entry so that
        // sendEntries can write it, while receiveEntries passes it by.
        if (entry.descriptor & kWriteOnly) {
            entry.status = kWriteOnlyEntry;
            OutputParamMessage(KelFormat(ProtocolString(kWriteOnlyText), param->GetName()) + u'\n',
                               kInformationLevel, m_pNode);
        } else {
            readEntry(ip, entry);
        }
        entries.append(entry);
    }
}

void CPageParamOnline::readEntry(quint32 ip, SyncEntry& entry)
{
    // The buffer is new and zeroed for each parameter, so a short reply cannot pick up bytes of
    // the reply before it.
    std::array<quint8, kReplyRoom> reply{};
    quint16 replySize = kReplyRoom;
    // A read carries no data. After a failure the entry stays in the list as not read, and
    // readEntries goes on with the next parameter.
    if (!SendParamRequest(entry.path, ip, entry.param, kGetActionText, kGetAttributeSingle, replySize,
                          reply.data(), 0, nullptr)) {
        entry.status = kNotRead;
        return;
    }
    entry.status = kRead;
    if (!DecodeDeviceValue(entry.param, entry.toolValue, reply.data(), replySize, entry.deviceValue,
                           entry.deviceBytes)) {
        OutputParamMessage(KelFormat(ProtocolString(kNotSupportedText), entry.param->GetName()) + u'\n',
                           kErrorLevel, entry.param);
        entry.status = kNotRead;
    }
}

void CPageParamOnline::sendEntries(quint32 ip, QList<SyncEntry>& entries)
{
    const kel::detail::WaitCursor wait;
    bool allSent = true;
    int count = 0;
    for (const SyncEntry& entry : entries) {
        // Parameters that could not be read are not written either, and read-only ones are passed
        // by. Neither case clears allSent, which stands for the attempted writes only.
        if (entry.status == kNotRead || entry.param->IsFlagsEnable(edseditor::kParamReadOnly))
            continue;
        if (!WriteParamValue(ip, entry.path, entry.toolValue, entry.toolBytes, entry.isPath ? 1 : 0,
                             entry.param)) {
            // The remaining entries are still written, but the closing message box is withheld;
            // the count in the host output tells how many writes succeeded.
            allSent = false;
            continue;
        }
        // Both notes can apply to one parameter: a descriptor of 0x3000 contains 0x1000 and 0x2000
        // and gives two warnings. They follow a successful write only.
        if (entry.descriptor & kApplyNeeded)
            hostOutput(KelFormat(ProtocolString(kApplyNeededText), entry.param->GetName()), kWarningLevel);
        if (entry.descriptor & kSaveNeeded)
            hostOutput(KelFormat(ProtocolString(kSaveNeededText), entry.param->GetName()), kWarningLevel);
        ++count;
    }
    hostOutput(KelFormat(ProtocolString(kSentCountText), count), kInformationLevel);
    if (allSent)
        CAppTools::MessageBoxW(ProtocolString(kValuesSentText), kBoxInformation);
}

void CPageParamOnline::receiveEntries(QList<SyncEntry>& entries)
{
    int count = 0;
    bool rewriteAll = false;
    for (SyncEntry& entry : entries) {
        // Only a value that was read can be taken; a write-only entry holds no device value.
        if (entry.status != kRead)
            continue;
        // Caught for each entry, so a value outside the limits is reported and the entries after
        // it are still taken.
        try {
            receiveEntry(entry, count, rewriteAll);
        } catch (...) {
            CAppTools::MessageBoxW(KelFormat(ProtocolString(kUnexpectedValueText), entry.param->GetName()),
                                   kBoxOk);
        }
    }
    // A bit string can change several rows at once, so the whole column is rewritten a single time
    // after the loop.
    if (rewriteAll)
        refreshValueColumn(m_pResources);
    hostOutput(KelFormat(ProtocolString(kTakenCountText), count), kInformationLevel);
    if (count > 0)
        CAppTools::MessageBoxW(ProtocolString(kValuesTakenText), kBoxInformation);
}

void CPageParamOnline::receiveEntry(SyncEntry& entry, int& count, bool& rewriteAll)
{
    CAppParam* param = entry.param;
    if (auto* path = dynamic_cast<CUserParamPath*>(param)) {
        path->SetData(entry.deviceBytes);
    } else if (entry.enumeration && IsBitStringDataType(entry.enumeration->GetEdsType())) {
        // Bits the bit string does not allow refuse the value (the check
        // says so); else its bit lines follow it, each counted.
        rewriteAll = true;
        const quint32 value = VariantToUInt32(entry.deviceValue);
        // The check comes before the store, so a refused value leaves the bit string and its lines
        // as they were.
        if (!CheckBitStringValue(entry.enumeration, value))
            return;
        // The bit string takes the value first, and its lines are then set from it.
        // UpdateBitParamsFromValue is handed count and does the counting, hence the return before
        // the increment below.
        entry.enumeration->SetCurrentValue(value);
        UpdateBitParamsFromValue(entry.enumeration, count);
        return;
    } else {
        checkDeviceValue(param, entry.deviceValue);
        setParamVariant(param, entry.deviceValue);
    }
    ++count;
    rewriteRow(param);
}
