// The rack-optimization connection and assembly of an adapter: copied from
// the device library's template "rackopt.qx" into the adapter's profile
// when the library's adapter list names the device.

#include "CAnalyzeEDS.h"

#include "EdsAnalysisHost.h"

#include "BaseDllRules.h"
#include "UserDeviceQueries.h"
#include "UserServices.h"

#include "CAppFormat.h"
#include "CAppParamGroup.h"

#include "NativePath.h"

#include <memory>

namespace {

constexpr unsigned kBadFormatFile = 11096;
constexpr unsigned kRackOptFailed = 11303;
constexpr qint32 kTypeEtherNetIp = 2;
// An adapter entry's key and the library file name share their first
// characters: vendor, product type and product code in hexadecimal.
constexpr int kAdapterKeyLength = 12;
const QString kTemplateName = QStringLiteral("rackopt.qx");

// The copies made for a family, each only when the template has it.
struct RackOptCopy
{
    const char* section;
    const char* keyFormat;
};
constexpr RackOptCopy kCopies[] = {
    {"CONNECTIONMANAGER", "579_Adapter_%s_Connection1"},
    {"Assembly", "579_%s_Assem1"},
};

CAppParam* AdapterEntryOf(CAppParamGroup* adapters, const QString& fileName)
{
    const QString prefix = fileName.left(kAdapterKeyLength);
    CAppKeyPosition position = adapters->GetStartPosition();
    while (position) {
        CAppParam* adapter = adapters->GetNextPtr(position);
        if (adapter && adapter->GetKey().left(kAdapterKeyLength) == prefix)
            return adapter;
    }
    return nullptr;
}

} // namespace

void CAnalyzeEDS::AddRackOptConnection(CAppParamGroup* device)
{
    Guarded("AddRackOptConnection", [&] {
        // A device group without a type counts as an EtherNet/IP device.
        qint32 type = kTypeEtherNetIp;
        device->GetValue(QStringLiteral("EDS_TYPE"), type);
        if (type != kTypeEtherNetIp || m_strPath.endsWith(kTemplateName))
            return 1;
        if (AddRackOptTS(device))
            return 1;
        OutputParamMessage(eds::Text(kRackOptFailed), 0, device);
        return 0;
    });
}

int CAnalyzeEDS::AddRackOptTS(CAppParamGroup* device)
{
    return Guarded("AddRackOptTS", [&] {
        // The template itself, and the library's own files, are never
        // completed.
        if (m_strPath.contains(QLatin1String("nexilaneio")) || m_strPath.contains(QLatin1String("rackopt")))
            return 1;
        EdsAnalysisHost* host = EdsAnalysisHost::GetPtr();
        CAppParamGroup* root = host ? host->GetLibraryRootGroup() : nullptr;
        CAppParam* list = nullptr;
        CAppParamGroup* adapters = nullptr;
        if (!root || !root->GetAt(QStringLiteral("RACK_OPTIMIZATION\\ADAPTERS"), list) ||
            !(adapters = list->GetGroup()))
            return 0;
        CAppParam* adapter = AdapterEntryOf(adapters, m_strFileName);
        if (!adapter)
            return 1;
        // The template is read by an analyser of its own with this one's
        // keyword table, so this analysis keeps its file, group and result.
        CAnalyzeEDS nested;
        nested.ShareTable(*this);
        auto rackOpt = std::make_unique<CAppParamGroup>();
        const QString folder = host->GetLibraryFolder();
        if (!nested.Run(korvo::platform::joinPath(folder, kTemplateName), rackOpt.get())) {
            const QString message = nested.GetMessage();
            eds::Message(message.isEmpty() ? eds::Text(kBadFormatFile) : message, 0);
            return 0;
        }
        const QString family = adapter->GetName(nullptr, 1);
        for (const RackOptCopy& copy : kCopies) {
            const QString section = QLatin1String(copy.section);
            const QString key = KelFormat(QLatin1String(copy.keyFormat), family);
            CAppParam* entry = nullptr;
            if (!rackOpt->GetAt(section + u'\\' + key, entry))
                continue;
            std::unique_ptr<CAppParam> clone(CloneParam(entry));
            if (!clone)
                continue;
            SetRackOptConnectionHelp(clone.get());
            CAppParam* added = device->SetAt(section + u'\\' + key, clone.get(), CAppParamGroup::ADD_KEY);
            if (added && clone->GetParent())
                clone.release();
        }
        return 1;
    });
}
