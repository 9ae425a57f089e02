// What every load applies beside the channel file: developer mode, the
// scan-time access, the channel maxima of the protocol profile and of the
// target's hardware description, the RPI range of new connections, the
// allowed connection types and the user's display choices.
#include "UserConfig.h"

#include "UserConfigKeys.h"
#include "UserFieldAccess.h"
#include "UserTreeWalk.h"
#include "UserValueServices.h"

#include "BaseDeviceServices.h"
#include "BaseFolders.h"
#include "BaseGlobalEntry.h"
#include "BaseHostMessages.h"
#include "CBaseLnkConfig.h"

#include "CAppException.h"
#include "CAppParamEnumSingle.h"
#include "CAppParamNumeric.h"
#include "CAppResources.h"
#include "COutputInfoInterface.h"

#include "PrivateProfile.h"
#include "TextCodec.h"

#include <string>

namespace {

using namespace userkeys;

constexpr char kSettingsSource[] = "userconfig";
// Passed as the default when reading an ini entry, so that an absent entry can be told from a
// stored 0. A stored 65535 therefore counts as absent too.
constexpr int kProfileMissing = 0xFFFF;
constexpr quint16 kProductWithOwnScanTimes = 1025;
constexpr float kLowestRpiMs = 0.2f;
constexpr unsigned kRpiNotUsedText = 11595;
constexpr unsigned kOptionNotFoundText = 11839;
constexpr unsigned kConfigurationReadingText = 11840;
constexpr quint32 kFirstConnectionType = 24;
constexpr quint32 kLastConnectionType = 30;

// Pairs the key of a limit in the protocol profile with its key in the channel's general group.
// The members are references, so the key constants must outlive the table.
struct LimitPair
{
    const QString& profileKey;
    const QString& channelKey;
};

const LimitPair kProfileLimits[] = {
    {kProfileInputMaxSize, kInputMaxSize}, {kProfileOutputMaxSize, kOutputMaxSize},
    {kProfileMaxDevices, kMaxDevices},     {kProfileMaxConnections, kMaxConnections},
    {kProfileMaxPackets, kMaxPackets},
};

struct DisplaySetting
{
    const char* iniKey;
    const char* optionKey;
};

constexpr DisplaySetting kDisplaySettings[] = {
    {"address", "DISPLAY_ADDRESS"},
    {"nexilane number", "DISPLAY_NEXILANE NUMBER"},
    {"catalog or product name", "DISPLAY_CATALOG_PRODUCT"},
};

CAppParamGroup* generalGroup(CAppParamGroup* root)
{
    return ParamAt<CAppParamGroup>(root, kGeneral);
}

// A text that is no number leaves the target as it is.
void applyNumber(CAppParamGroup* general, const QString& key, const QString& text)
{
    quint32 value = 0;
    if (StringToULong(text, value))
        general->SetValue(key, value);
}

// Converts the number to the parameter's own numeric type, so that a limit or default is stored in
// the same type as the value it belongs to.
CAppVariant valueOfType(float value, CAppParamNumeric* param)
{
    CAppVariant variant(value);
    variant.ChangeType(static_cast<quint16>(param->GetType()));
    return variant;
}

// The numbers 24 to 30 of the space-separated text, in order.
QList<quint32> allowedTypes(const QString& text)
{
    const std::string bytes = korvo::textcodec::encode(text.toStdU16String());
    QList<quint32> kept;
    // Pieces that are no number or lie outside the range are dropped without a message: "24 31 abc
    // 26" gives 24 and 26. A repeated number stays in the list twice, which does no harm because
    // the caller just sets the same entry to 1 again.
    for (const QString& piece : QString::fromLatin1(bytes).split(u' ', Qt::SkipEmptyParts)) {
        quint32 number = 0;
        if (StringToULong(piece, number) && number >= kFirstConnectionType && number <= kLastConnectionType)
            kept.append(number);
    }
    return kept;
}

} // namespace

// Only the value 1 switches developer mode on. With any other value, or no entry, the function
// returns without touching the mode, so it never switches the mode off.
void CUserRuleLoadSave::ReadSupportMode()
{
    const QString path = GetConfigPath() + QStringLiteral("configuration.ini");
    if (korvo::profile::readProfileInt(path, QStringLiteral("General_parameters"),
                                       QStringLiteral("Support_Mode"), kProfileMissing) != 1)
        return;
    SetDevMode(1);
    // The link's resources serve as the fallback when GetResources gives null; with neither, the
    // mode is set but no resource is flagged.
    CAppResources* resources = GetResources() ? GetResources() : LinkResources();
    if (resources)
        resources->ModifyFlags(0, kResourcesDeveloperFlag);
}

void CUserRuleLoadSave::UpdateScanTimeAccess(CAppParamGroup* root)
{
    if (!root)
        return;
    // Comes before the product check, so the product with its own scan times also gets the
    // parameters; only the access update below is skipped for it.
    EnsureScanTimeParams(root);
    if (GetTargetProductCode() == kProductWithOwnScanTimes)
        return;
    // "No" holds when there are no resources to ask. The comparison ignores case and outer blanks,
    // so " YES " switches the access on, while any text other than yes means off.
    QString setting = QStringLiteral("No");
    if (CAppResources* resources = LinkResources())
        resources->GetValue(kScanTimeForEtc, setting);
    const bool on = setting.trimmed().compare(QLatin1String("Yes"), Qt::CaseInsensitive) == 0;
    UpdateScanTimeFieldsAccess(root, on ? 1 : 0);
}

// Copies the maxima from the protocol profile into the general group. A limit that the profile
// lacks keeps the value the channel already has. ApplyHardwareLimits writes the same five keys, so
// whichever of the two runs later decides the value.
void CUserRuleLoadSave::CopyChannelLimits()
{
    CAppParamGroup* root = Root();
    CAppResources* resources = LinkResources();
    if (!root || !resources)
        return;
    for (const LimitPair& limit : kProfileLimits) {
        quint32 value = 0;
        if (ParamAt<CAppParam>(resources, limit.profileKey) && resources->GetValue(limit.profileKey, value))
            root->SetValue(kGeneral + u'\\' + limit.channelKey, value);
    }
}

// Developer mode clears the read-only flag of the five limits, and normal mode sets it. The mode
// is read at the time of the call, so ReadSupportMode has to run first, and a later change of mode
// needs another call.
void CUserRuleLoadSave::UpdateLimitAccess()
{
    CAppParamGroup* general = generalGroup(Root());
    for (const LimitPair& limit : kProfileLimits) {
        if (CAppParam* param = ParamAt<CAppParam>(general, limit.channelKey))
            param->ModifyFlags(IsDevMode() ? kFlagReadOnly : 0, IsDevMode() ? 0 : kFlagReadOnly);
    }
}

// Applies the target's hardware description to the channel tree, the device library and the
// connection template. Without a description or a tree nothing is changed. Each text is parsed
// separately, so an unreadable one skips its own limit and leaves the others in force.
void CUserRuleLoadSave::ApplyModuleDescription()
{
    const st_hardware_custom* hardware = GetHardwareCustom();
    CAppParamGroup* root = Root();
    if (!hardware || !root)
        return;
    // The flag is inverted: only "yes", in any case, gives 0, while an empty text gives 1.
    SetNoTestFlag(hardware->CheckIdentity.compare(QLatin1String("yes"), Qt::CaseInsensitive) != 0 ? 1 : 0);
    ReadCustomIni();
    if (CAppParamGroup* general = generalGroup(root))
        ApplyHardwareLimits(general, *hardware);
    quint32 devices = 0;
    // The same text has already set the maximum number of devices in the general group; here it
    // bounds the device numbers. "0" is a valid number and goes through, whereas an empty or
    // unreadable text leaves the bounds alone.
    if (StringToULong(hardware->Max_Nb_Devices, devices))
        ApplyDeviceNumberLimits(devices);
    ApplyRpiTemplates();
    if (!hardware->Allowed_Connection_Types.isEmpty())
        ApplyAllowedConnectionTypes(hardware->Allowed_Connection_Types);
}

void CUserRuleLoadSave::ApplyHardwareLimits(CAppParamGroup* general, const st_hardware_custom& hardware)
{
    applyNumber(general, kInputMaxSize, hardware.Max_Nb_Input_Bytes);
    applyNumber(general, kOutputMaxSize, hardware.Max_Nb_Output_Bytes);
    applyNumber(general, kMaxDevices, hardware.Max_Nb_Devices);
    applyNumber(general, kMaxConnections, hardware.Max_Nb_Connections);
    applyNumber(general, kTimeout, hardware.IOMinimumTimeout);
    applyNumber(general, kMaxPackets, hardware.Max_Nb_Packets_Per_Seconds);
}

// The bound is needed in two places: on the local slave in the channel tree and on the device
// templates of the library, from which new devices are made. A missing library only skips the
// second part.
void CUserRuleLoadSave::ApplyDeviceNumberLimits(quint32 devices)
{
    ApplyDeviceNumberLimit(Root(), kLocalSlaveAlias, devices);
    CBaseLnkConfig* library = GetEquipListLink();
    CAppParamGroup* libraryRoot = library ? library->GetRootGroup() : nullptr;
    if (!libraryRoot)
        return;
    for (const QString& key : kLibraryDeviceTemplates)
        ApplyDeviceNumberLimit(libraryRoot, key, devices);
}

// Works on the template in the link resources, not on connections already in the channel. The
// separate input and output RPI are shown and bounded, and the single RPI is hidden in their
// place.
void CUserRuleLoadSave::ApplyRpiTemplates()
{
    CAppParamGroup* connection = ParamAt<CAppParamGroup>(LinkResources(), kConnectionTemplate);
    if (!connection)
        return;
    for (const QString& key : {kInputRpi, kOutputRpi}) {
        if (CAppParamNumeric* rpi = ParamAt<CAppParamNumeric>(connection, key)) {
            rpi->ModifyFlags(kFlagHidden, 0);
            ApplyRpiLimits(rpi);
        }
    }
    if (CAppParamNumeric* rpi = ParamAt<CAppParamNumeric>(connection, kRpi))
        rpi->ModifyFlags(0, kFlagHidden);
}

void CUserRuleLoadSave::ApplyAllowedConnectionTypes(const QString& types)
{
    const QList<quint32> kept = allowedTypes(types);
    CBaseLnkConfig* library = GetEquipListLink();
    CAppParamGroup* allowed =
        ParamAt<CAppParamGroup>(library ? library->GetRootGroup() : nullptr, kTriggerAndTransport);
    // A text with no usable number leaves the library's table unchanged instead of barring every
    // type.
    if (kept.isEmpty() || !allowed)
        return;
    // All types are cleared before the kept ones are set, so the result doesn't depend on earlier
    // values. For "24 26" the entries 24 and 26 end at 1, and 25 and 27 to 30 at 0.
    for (quint32 type = kFirstConnectionType; type <= kLastConnectionType; ++type)
        allowed->SetValue(KelFormat(QStringLiteral("%lu"), type), quint32(0));
    for (quint32 type : kept)
        allowed->SetValue(KelFormat(QStringLiteral("%lu"), type), quint32(1));
}

// Minimum and maximum are handled independently; a text that is no number leaves its bound as it
// was. A minimum under 0.2 ms is not applied and only brings a warning with both figures.
void CUserRuleLoadSave::ApplyRpiLimits(CAppParamNumeric* rpi)
{
    const st_hardware_custom* hardware = GetHardwareCustom();
    if (!rpi || !hardware)
        return;
    float minimum = 0;
    if (StringToFloat(hardware->Min_RPI, minimum)) {
        if (minimum >= kLowestRpiMs) {
            rpi->SetMinValue(valueOfType(minimum, rpi));
            float current = 0;
            GetFloatValue(rpi, current);
            // The value and the default move only when the current value falls below the new
            // minimum. With a minimum of 5, a current value of 2 becomes 5 and so does the
            // default; a current value of 10 keeps both.
            if (minimum > current) {
                SetParamFloat(rpi, minimum);
                rpi->SetDefaultValue(valueOfType(minimum, rpi));
            }
        } else {
            SendHostMessage(KelFormat(ProtocolString(kRpiNotUsedText), double(minimum), double(kLowestRpiMs)),
                            COutputInfoInterface::Warning);
        }
    }
    float maximum = 0;
    if (StringToFloat(hardware->Max_RPI, maximum))
        rpi->SetMaxValue(valueOfType(maximum, rpi));
}

// Device numbers run from the template's minimum to one below the number of
// devices; no devices at all gives 0, not a wrapped maximum.
void CUserRuleLoadSave::ApplyDeviceNumberLimit(CAppParamGroup* root, const QString& key, quint32 devices)
{
    CAppParamNumeric* number = ParamAt<CAppParamNumeric>(root, key + u'\\' + kNumber);
    // With 128 devices the highest number is 127.
    if (number)
        number->SetMaxValue(CAppVariant(quint32(devices > 0 ? devices - 1 : 0)));
}

void CUserRuleLoadSave::ReadDisplaySettings()
{
    CAppParamGroup* options = GetDisplayOption();
    if (!options)
        RaiseBadPointer(kSettingsSource, __LINE__);
    const QString path = GetConfigPath() + QStringLiteral("appcnfg.ini");
    for (const DisplaySetting& setting : kDisplaySettings) {
        const int value = korvo::profile::readProfileInt(
            path, QStringLiteral("display"), QString::fromLatin1(setting.iniKey), kProfileMissing);
        // An entry absent from the ini file leaves the user's option as it is. An entry that is
        // present needs its option in the group, otherwise SetDisplayOption throws and the
        // remaining settings are not read.
        if (value != kProfileMissing)
            SetDisplayOption(options, QString::fromLatin1(setting.optionKey), quint32(value));
    }
}

void CUserRuleLoadSave::SetDisplayOption(CAppParamGroup* options, const QString& key, quint32 value)
{
    if (CAppParamEnumSingle* option = ParamAt<CAppParamEnumSingle>(options, key)) {
        option->SetVariant(CAppVariant(value));
        return;
    }
    // The message names the key and the group before the exception ends the reading, since the
    // exception itself carries only a general text.
    SendHostMessage(
        KelFormat(ProtocolString(kOptionNotFoundText), key, options ? options->GetKey() : QString()),
        COutputInfoInterface::Error);
    throw CAppException(QString::fromLatin1(kSettingsSource), __LINE__,
                        ProtocolString(kConfigurationReadingText));
}
