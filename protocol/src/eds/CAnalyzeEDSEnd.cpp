// The end of an analysis: the kind of EDS, the keys every EDS must have and
// the limits of the identity numbers.

#include "CAnalyzeEDS.h"

#include "EdsAnalysisHost.h"

#include "CAppFormat.h"
#include "CAppParamEnumSingle.h"
#include "CAppParamGroup.h"

#include <utility>
#include <vector>

namespace {

constexpr unsigned kLimitExceeded = 11209;
constexpr unsigned kControlNet = 11307;
constexpr unsigned kNoClassNorModular = 11323;
constexpr unsigned kRequiredKeyMissing = 11394;

constexpr qint32 kTypeChassis = 0;
constexpr qint32 kTypeModule = 1;
constexpr qint32 kTypeEtherNetIp = 2;

// Which networks the entries of the device classification name.
struct Classification
{
    bool etherNetIp = false;
    bool controlNet = false;
};

// Collects over every entry of the section, so both flags can be set. Case and surrounding blanks
// do not matter: " EtherNetIP " counts. Without the section both stay false.
Classification ClassificationOf(CAppParamGroup* device)
{
    Classification found;
    CAppParamGroup* classes = nullptr;
    if (!device->GetAt<CAppParamGroup>(QStringLiteral("DEVICECLASSIFICATION"), classes))
        return found;
    CAppKeyPosition position = classes->GetStartPosition();
    while (position) {
        auto* entry = dynamic_cast<CAppParamEnumSingle*>(classes->GetNextPtr(position));
        // Skips entries that are not enumerations, and null ones, as the cast gives null for both.
        if (!entry)
            continue;
        QStringList texts;
        entry->GetData(texts);
        for (const QString& text : texts) {
            const QString name = text.toUpper().trimmed();
            if (name == QLatin1String("CONTROLNET"))
                found.controlNet = true;
            else if (name == QLatin1String("ETHERNETIP"))
                found.etherNetIp = true;
        }
    }
    return found;
}

} // namespace

// Stores the kind of EDS under EDS_TYPE. A refusal only sets m_strMessage; CloseAnalysis then has
// FailRun add the file name and report it.
int CAnalyzeEDS::SetEDSType(CAppParamGroup* device)
{
    return Guarded("SetEDSType", [&] {
        const QString typeKey = QStringLiteral("EDS_TYPE");
        const Classification classification = ClassificationOf(device);
        // Tested first, so a device that names both networks is accepted as EtherNet/IP;
        // ControlNet is refused only when it stands alone.
        if (classification.etherNetIp) {
            device->SetValue<qint32>(typeKey, kTypeEtherNetIp);
            return 1;
        }
        if (classification.controlNet) {
            m_strMessage = eds::Text(kControlNet);
            return 0;
        }
        qint32 type = kTypeModule;
        CAppParamGroup* modular = nullptr;
        if (device->GetAt<CAppParamGroup>(QStringLiteral("MODULAR"), modular)) {
            CAppParam* entry = nullptr;
            if (modular->GetAt<CAppParam>(QStringLiteral("WIDTH"), entry))
                type = kTypeModule;
            // Looked up after WIDTH, so a section that has both entries becomes a chassis.
            if (modular->GetAt<CAppParam>(QStringLiteral("DEFINESLOTSINRACK"), entry))
                type = kTypeChassis;
        } else if (device->GetKey() != QLatin1String("TEMPLATE_EDS")) {
            // The library's template passes without a modular section.
            m_strMessage = eds::Text(kNoClassNorModular);
            return 0;
        }
        // The library's template also arrives here without a modular section and keeps the preset
        // module type.
        device->SetValue<qint32>(typeKey, type);
        return 1;
    });
}

// Missing keys and exceeded limits are handled differently. A missing key is reported by TestParam
// and the loop goes on, so one run names them all; the first exceeded limit ends the method with
// 0.
int CAnalyzeEDS::CheckRequiredKey(CAppParamGroup* device)
{
    return Guarded("CheckRequiredKey", [&] {
        // The library's template files are not checked.
        if (m_strFileName.size() >= 3 && m_strFileName.endsWith(QLatin1String(".qx")))
            return 1;
        static const std::pair<const char*, std::vector<const char*>> required[] = {
            {"FILE", {"DESCTEXT", "CREATEDATE", "CREATETIME", "REVISION"}},
            {"DEVICE",
             {"VENDCODE", "VENDNAME", "PRODTYPE", "PRODTYPESTR", "PRODCODE", "MAJREV", "MINREV", "PRODNAME"}},
        };
        for (const auto& [groupKey, keys] : required) {
            CAppParam* found = TestParam(QLatin1String(groupKey), device, m_strFileName);
            CAppParamGroup* group = found ? found->GetGroup() : nullptr;
            // A missing group has been reported by its own key. Without DEVICE, its eight keys are
            // not reported one by one.
            if (!group)
                continue;
            for (const char* key : keys)
                TestParam(QLatin1String(key), group, m_strFileName);
        }
        const std::pair<const char*, quint32> limits[] = {
            {"VENDCODE", 65535}, {"PRODTYPE", 65535}, {"PRODCODE", 65535}, {"MAJREV", 255}, {"MINREV", 255},
        };
        for (const auto& [key, largest] : limits) {
            if (!EndCheckNumericSize(QLatin1String(key), largest))
                return 0;
        }
        return 1;
    });
}

// Answers the parameter, or null after the report. The failure reaches the result of the run
// through m_nLastResult, since the return value of the guard is dropped here.
CAppParam* CAnalyzeEDS::TestParam(const QString& key, CAppParamGroup* parent, const QString& fileName)
{
    CAppParam* found = nullptr;
    Guarded("TestParam", [&] {
        if (parent->GetAt<CAppParam>(key, found))
            return 1;
        m_strMessage = KelFormat(eds::Text(kRequiredKeyMissing), key, fileName);
        eds::Message(m_strMessage, 0);
        m_nLastResult = 0;
        return 0;
    });
    return found;
}

int CAnalyzeEDS::EndCheckNumericSize(const QString& key, quint32 largest)
{
    return Guarded("EndCheckNumericSize", [&] {
        // The preset lies above every limit in use, so a number that GetValue does not fill in
        // fails the check instead of passing as 0. For MAJREV, 255 passes and 256 is reported.
        quint32 value = 0xFFFFFFFFu;
        // Reads from m_pDevice, which RunAnalysis sets, by a path such as DEVICE\VENDCODE; the
        // member must be set before this check runs.
        m_pDevice->GetValue<quint32>(QStringLiteral("DEVICE\\") + key, value);
        if (value <= largest)
            return 1;
        m_strMessage = KelFormat(eds::Text(kLimitExceeded), m_strFileName, key, value, largest);
        eds::Message(m_strMessage, 0);
        m_nLastResult = 0;
        return 0;
    });
}
