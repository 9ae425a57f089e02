// The slot names of a chassis device ("DISPLAY_SLOT", from the chassis's
// EDS analysed again) and the texts the chassis page, the labels and the
// listing show for a slot.

#include "UserDeviceModel.h"

#include "UserParamEnumSingleEIP.h"
#include "UserParamNumericEIP.h"
#include "UserDeviceKeys.h"
#include "UserSlotText.h"
#include "UserConfigKeys.h"
#include "UserDeviceQueries.h"
#include "UserParamHelpers.h"
#include "UserTreeWalk.h"

#include "CAnalyzeEDS.h"
#include "EdsListXml.h"

#include "BaseEdsServices.h"
#include "BaseFolders.h"
#include "BaseHostMessages.h"

#include "CAppParamEnumSingle.h"
#include "CAppParamGroup.h"

#include <algorithm>
#include <memory>

namespace {

using namespace userkeys;
using namespace userchassis;
using namespace devicekeys;

constexpr unsigned kEdsMissingText = 11173;
// A slot is one byte of a port segment: no chassis has more.
constexpr qint64 kMaxSlots = 256;

// The slot texts a slot display rule's parameter gives: its values from the
// minimum up to the maximum, or the entries of an enumeration; false when
// the parameter is of neither kind.
bool RuleSlotTexts(CAppParam* param, QStringList& texts, qint64& count)
{
    if (auto* enumeration = static_cast<CUserParamEnumSingleEIP*>(
            param ? CAppDynamic::GetPtrClass(CUserParamEnumSingleEIP::GetThisClass(), param) : nullptr)) {
        QStringList entries;
        enumeration->GetData(entries);
        texts = entries.mid(0, kMaxSlots);
        count = entries.size();
        return true;
    }
    auto* number = static_cast<CUserParamNumericEIP*>(
        param ? CAppDynamic::GetPtrClass(CUserParamNumericEIP::GetThisClass(), param) : nullptr);
    if (!number)
        return false;
    const qint64 minimum = qint64(number->GetMinValue().ToDouble());
    const qint64 maximum = qint64(number->GetMaxValue().ToDouble());
    for (qint64 value = minimum; value < maximum && texts.size() < kMaxSlots; ++value) {
        number->SetVariant(ValueOfParamType(number, CAppVariant(qint32(value))));
        texts.append(number->GetFmtValue());
    }
    count = maximum;
    return true;
}

// The slot count of the chassis when no rule names the slots: its online
// size, else the count its EDS defines; false when neither is known.
bool DefinedSlotCount(CAppParamGroup* device, CAppParamGroup* analysed, qint64& count)
{
    CAppParamGroup* chassis = FirstChassisGroup(device);
    double value = 0;
    if (!(chassis && ParamAt<CAppParam>(chassis, kChassisSize) && chassis->GetValue(kChassisSize, value)) &&
        !(ParamAt<CAppParam>(analysed, kSlotsInRack) && analysed->GetValue(kSlotsInRack, value)))
        return false;
    count = qint64(value);
    return true;
}

// The chassis's EDS analysed again into a group of its own; null when the
// name is not a plain library file name or the analysis fails.
std::unique_ptr<CAppParamGroup> AnalyseChassis(const QString& fileName)
{
    if (!IsPlainFileName(fileName)) {
        SendHostMessage(KelFormat(ProtocolString(kEdsMissingText), fileName), 0);
        return nullptr;
    }
    CAnalyzeEDS analyzer;
    auto analysed = std::make_unique<CAppParamGroup>();
    if (!analyzer.Init(CAnalyzeEDS::MODE_FULL) ||
        !analyzer.Run(JoinFolder(GetEdsLibraryPath(), fileName), analysed.get()))
        return nullptr;
    return analysed;
}

} // namespace

void BuildDisplaySlotEnum(const QString& chassisFileName, CAppParamGroup* device, QStringList& texts,
                          int& slotCount)
{
    slotCount = 0;
    texts.clear();
    const std::unique_ptr<CAppParamGroup> analysed = AnalyseChassis(chassisFileName);
    if (!analysed || !device)
        return;
    qint64 count = 0;
    QString rule;
    if (ParamAt<CAppParam>(analysed.get(), kSlotDisplayRule) && analysed->GetValue(kSlotDisplayRule, rule))
        RuleSlotTexts(ParamAt<CAppParam>(analysed.get(), QStringLiteral("PARAMS\\") + rule.toUpper()), texts,
                      count);
    if (texts.isEmpty()) {
        texts.clear();
        if (!DefinedSlotCount(device, analysed.get(), count))
            return;
        for (qint64 slot = 0; slot < std::min(count, kMaxSlots); ++slot)
            texts.append(KelFormat(QStringLiteral("%02d"), int(slot)));
    }
    if (count > kMaxSlots)
        SendHostMessage(
            KelFormat(QStringLiteral("The chassis %s gives %s slots; only the first %d are used."),
                      chassisFileName, QString::number(count), int(kMaxSlots)),
            1);
    slotCount = int(std::clamp<qint64>(count, 0, kMaxSlots));
    device->RemoveParam(kDisplaySlot);
    auto names = std::make_unique<CAppParamEnumSingle>();
    for (qsizetype slot = 0; slot < std::min<qsizetype>(slotCount, texts.size()); ++slot)
        names->AddEntry(quint32(slot), texts.at(slot));
    AdoptChild(device, kDisplaySlot, std::move(names));
}

void GetSlotOccupantText(CAppParamGroup* module, QString& text)
{
    text.clear();
    if (!module)
        return;
    GetNodeDisplayName(module, text);
    quint32 place = 0;
    quint32 connecting = 0;
    module->GetValue(kMultipleSlot, place);
    module->GetValue(kConnectingSlot, connecting);
    if (place != connecting)
        text = SlotTakenText(text);
}

void GetAdapterSlotText(QString& text, CAppParamGroup* device)
{
    text.clear();
    CAppParamGroup* adapter = nullptr;
    ForEachModule(device, [&](CAppParamGroup* module) {
        if (!adapter && IsSameEdsFile(module, device))
            adapter = module;
    });
    quint32 slot = 0;
    if (!adapter || !ParamAt<CAppParam>(adapter, kSlotIndex) || !adapter->GetValue(kSlotIndex, slot))
        return;
    GetDisplaySlotText(text, device, int(slot));
}

int GetLastRackOptModuleSlot(CAppParamGroup* device)
{
    return int(GetLastRackOptModuleSlot(static_cast<CAppParam*>(device)));
}
