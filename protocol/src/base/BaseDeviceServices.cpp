/*
 * Joins the configuration tree, the folders and the global entry state. Device groups are filtered
 * by alias and sorted by number, identity texts from the hardware record become range-checked
 * numbers in the entry state, and custom.ini can switch the no-test flag on. The parameter helpers
 * come in layers: the lookups by path return 0 when nothing is found, then hand over to the
 * helpers on a parameter, which raise an exception instead. File deletion depends on the
 * configuration folder having been set before.
 */
#include "BaseDeviceServices.h"

#include "BaseFolders.h"
#include "BaseGlobalEntry.h"
#include "BaseHostMessages.h"

#include "NxSrcWin.h"
#include "PrivateProfile.h"
#include "TextCodec.h"

#include "CAppException.h"
#include "CAppFormat.h"
#include "COutputInfoInterface.h"

#include <QFile>

#include <limits>
#include <optional>

namespace {

const QString kNumberKey = QStringLiteral("NEXILANE NUMBER");
constexpr int kDeviceSettingStoredData = 5;

// An empty result means no device or no readable number, which keeps a real number 0 distinct from
// a missing one.
std::optional<quint32> deviceNumber(CAppParamGroup* device)
{
    quint32 value = 0;
    if (!device || !device->GetValue(kNumberKey, value))
        return std::nullopt;
    return value;
}

bool isTaken(CAppParam* child, const QString& alias1, const QString& alias2, const QString& alias3)
{
    if (alias1.isEmpty() && alias2.isEmpty() && alias3.isEmpty())
        return true;
    const QString alias = child->GetAlias();
    for (const QString* wanted : {&alias1, &alias2, &alias3}) {
        // An empty alias among filled ones is an unused slot; without this test it would match
        // children whose own alias is empty.
        if (!wanted->isEmpty() && alias == *wanted)
            return true;
    }
    return false;
}

void insertByNumber(QList<CAppParamGroup*>& list, CAppParamGroup* device, quint32 number)
{
    for (qsizetype i = 0; i < list.size(); ++i) {
        const std::optional<quint32> other = deviceNumber(list.at(i));
        // The strict comparison puts equal numbers behind those already listed: 3 added to 1, 3, 5
        // lands before the 5. Entries without a number are stepped over, as the caller's list may
        // hold some.
        if (other && *other > number) {
            list.insert(i, device);
            return;
        }
    }
    list.append(device);
}

// The leading number of a text when it lies in [0, maximum].
std::optional<int> numberInRange(const QString& text, int maximum)
{
    const int value = korvo::profile::leadingNumber(text);
    if (value < 0 || value > maximum)
        return std::nullopt;
    return value;
}

template <typename Setter> void setCode(const QString& text, Setter setter)
{
    // The range is tested before the cast, since 70000 would otherwise wrap to 4464 in 16 bits;
    // here the setter is simply not called.
    if (const std::optional<int> value = numberInRange(text, std::numeric_limits<quint16>::max()))
        setter(static_cast<quint16>(*value));
}

template <typename Setter> void setRevision(const QString& text, Setter setter)
{
    if (const std::optional<int> value = numberInRange(text, std::numeric_limits<quint8>::max()))
        setter(static_cast<quint8>(*value));
}

} // namespace

void CollectDevicesByNumber(QList<CAppParamGroup*>& list, CAppParamGroup* group, const QString& alias1,
                            const QString& alias2, const QString& alias3)
{
    if (!group)
        return;
    for (CAppKeyPosition position = group->GetStartPosition(); position;) {
        // GetNextPtr moves the position on before the tests below, so a skipped child cannot hold
        // up the loop.
        CAppParam* child = group->GetNextPtr(position);
        CAppParamGroup* device = child ? child->GetGroup() : nullptr;
        if (!device || !isTaken(child, alias1, alias2, alias3))
            continue;
        if (const std::optional<quint32> number = deviceNumber(device))
            insertByNumber(list, device, *number);
    }
}

void ReadTargetIdentity(CAppParamGroup* root)
{
    // The values come from the record last given to SetHardwareCustom; the root is only tested for
    // null.
    const st_hardware_custom* hardware = GetHardwareCustom();
    if (!root || !hardware)
        return;
    setCode(hardware->VendCode, SetTargetVendorCode);
    setCode(hardware->ProdType, SetTargetProductType);
    setCode(hardware->ProdCode, SetTargetProductCode);
    setRevision(hardware->MajRev, SetTargetMajorRevision);
    setRevision(hardware->MinRev, SetTargetMinorRevision);
}

void ReadCustomIni()
{
    // The setting is read directly, so this works before InitFolders has run. The flag is only
    // ever set here, and ResetGlobals clears it, so a reset has to come before this call, not
    // after it.
    const QString storedData = ReadSettingsValue(kDeviceSettingStoredData);
    if (storedData.isEmpty())
        return;
    const QString path = JoinFolder(NxSrcWin_ConfigFolder(storedData), QStringLiteral("custom.ini"));
    if (korvo::profile::readProfileInt(path, QStringLiteral("Test"), QStringLiteral("NoTest"), 0) != 1)
        return;
    SendHostMessage(ProtocolString(kNoTestFoundText), COutputInfoInterface::Information);
    SetNoTestFlag(1);
}

void DeleteConfigFiles(quint32 board, quint32 channel, const QStringList& patterns)
{
    const QString folder = GetConfigPath();
    // Without a configuration folder the names would reach the current one.
    if (folder.isEmpty())
        return;
    for (const QString& pattern : patterns) {
        const QString name = KelFormat(pattern, board, channel);
        // The test follows the formatting so that it sees the final name; one with a separator
        // could lead into another folder and is passed over.
        if (name.contains(u'/') || name.contains(u'\\'))
            continue;
        QFile::remove(JoinFolder(folder, name));
    }
}

CAppParamGroup* ParentOfValue(CAppParam* param)
{
    // GetParamValue and SetParamValue call this first, so a null parameter raises here before they
    // ask it for its key.
    CAppParamGroup* parent = param ? param->GetParent() : nullptr;
    if (!parent)
        throw CAppException(QStringLiteral("baseglobalentry"), __LINE__, ProtocolString(kBadPointerText));
    return parent;
}

void GetParamInt(CAppParam* param, qint32* out)
{
    if (!param || !out)
        throw CAppException(QStringLiteral("baseglobalentry"), __LINE__, ProtocolString(kBadPointerText));
    const CAppVariant value = CAppParamGroup::VariantOf(param);
    // The conversion goes into a separate variant, and out is written only after it succeeded, so
    // an exception leaves out as it was.
    CAppVariant converted;
    converted.ChangeTypeThrow(CAppVariant::VT_I4, &value, 1);
    *out = static_cast<qint32>(converted.RawSigned());
}

int GetIntByKey(CAppParamGroup* group, const QString& path, qint32* out)
{
    CAppParam* param = nullptr;
    // The group is tested before the lookup. A null out is not tested here: it gives 0 for an
    // unknown path but raises in GetParamInt once the parameter is found.
    if (!group || !group->GetAt<CAppParam>(path, param) || !param)
        return 0;
    GetParamInt(param, out);
    return 1;
}

void SetParamText(CAppParam* param, const QByteArray& text)
{
    const std::u16string wide =
        korvo::textcodec::decode(std::string_view(text.constData(), size_t(text.size())));
    // Through the parameter's group, which may set its value; a parameter
    // without one raises "Bad pointer".
    SetParamValue(param, QString::fromStdU16String(wide));
}

int SetTextByKey(CAppParamGroup* group, const QString& path, const QByteArray& text)
{
    CAppParam* param = nullptr;
    if (!group || !group->GetAt<CAppParam>(path, param) || !param)
        return 0;
    SetParamText(param, text);
    return 1;
}

void OnConfigNodeAdded(CAppParamGroup* group)
{
    (void)group;
}
