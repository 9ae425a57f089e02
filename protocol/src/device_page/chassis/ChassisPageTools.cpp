/*
 * Reads the parameters of chassis entries and the attributes of library list elements, falling
 * back to empty text, a given number or an empty list where something is missing. The slot
 * functions build on each other: LegalSlots finds the element's chassis by file name and hands its
 * text to ParseLegalSlots, while IsConnectingPart reads both of its slots through IntOf. Nothing
 * is kept between calls. RunGuarded turns whatever a handler throws into a host message.
 */
#include "ChassisPageTools.h"

#include "UserDeviceKeys.h"
#include "UserDeviceModel.h"
#include "UserDeviceQueries.h"
#include "UserParamHelpers.h"
#include "UserParamRack.h"

#include "CEdsFileName.h"
#include "EdsListXml.h"

#include "UserConfigKeys.h"
#include "UserTreeWalk.h"

#include "BaseHostMessages.h"

#include "CAppParamGroup.h"
#include "CAppParamNumeric.h"

namespace chassispage {

QString TextOf(CAppParamGroup* group, const QString& key)
{
    QString text;
    if (group && ParamAt<CAppParam>(group, key))
        group->GetValue(key, text);
    return text;
}

int IntOf(CAppParamGroup* group, const QString& key, int fallback)
{
    qint32 value = fallback;
    if (!group || !ParamAt<CAppParam>(group, key) || !group->GetValue(key, value))
        return fallback;
    return value;
}

int ModuleWidth(CAppParamGroup* entry)
{
    auto* multiple = ParamAt<CAppParamNumeric>(entry, devicekeys::kMultipleSlot);
    if (!multiple)
        return 1;
    // The width is the maximum, not the value: the value tells the part of the module, which
    // IsConnectingPart compares with the connecting slot. A maximum of 0 still counts as one slot.
    const int width = int(multiple->GetMaxValue().RawUnsigned());
    return width > 0 ? width : 1;
}

bool IsConnectingPart(CAppParamGroup* entry)
{
    if (!ParamAt<CAppParam>(entry, devicekeys::kMultipleSlot))
        return true;
    return IntOf(entry, devicekeys::kMultipleSlot, 0) == IntOf(entry, devicekeys::kConnectingSlot, 0);
}

QString EmptyText()
{
    QString text;
    GetEmptyText(text);
    return text;
}

CAppParamGroup* NewEmptyEntry(CAppParamGroup* chassis, int slot)
{
    return AddChassisModule(EmptyText(), QString(), slot, chassis);
}

QString ListText(QRNXML_ELEMENT* element, const char* name, int limit)
{
    return FromAnsi(EdsAttribute(element, name, limit).value_or(QByteArray()));
}

CUserParamRack* RackOf(CAppParam* param)
{
    if (!param || !param->GetKey().toUpper().startsWith(QStringLiteral("RACK")))
        return nullptr;
    return static_cast<CUserParamRack*>(CAppDynamic::GetPtrClass(CUserParamRack::GetThisClass(), param));
}

QList<int> ParseLegalSlots(const QByteArray& text)
{
    QList<int> found;
    for (const QByteArray& word : text.split(' ')) {
        bool ok = false;
        const int slot = word.toInt(&ok, 10);
        // A text such as "1 3 5 7 " ends in a blank; the empty word after it fails toInt and is
        // dropped, which leaves 1, 3, 5, 7.
        if (ok && slot >= 0)
            found.append(slot);
    }
    return found;
}

QList<int> LegalSlots(QRNXML_ELEMENT* element, const QByteArray& chassisFile)
{
    if (!element || chassisFile.isEmpty())
        return {};
    for (QRNXML_ELEMENT* rack = QRNXML_GetFirstChild(element, "Chassis"); rack; rack = rack->next) {
        const auto name = EdsAttribute(rack, "EDS_Name", kFileNameLimit);
        if (!name || *name != chassisFile)
            continue;
        // A matching chassis without the attribute does not end the search; a later one of the
        // same name may still have it.
        if (const auto legal = EdsAttribute(rack, "LegalSlot", kLegalSlotLimit))
            return ParseLegalSlots(*legal);
    }
    return {};
}

void RunGuarded(const std::function<void()>& handler)
{
    try {
        handler();
    } catch (...) {
        QString text = CurrentExceptionText();
        SendHostMessage(text.isEmpty() ? ProtocolString(kInternalErrorText) : text, 0);
    }
}

} // namespace chassispage
