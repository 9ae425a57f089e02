// The road's stand-in for the steps the console cannot take yet: the
// protocol library itself (its exports, its installation of EDS files and
// its device model, built into this program instead of loaded) puts EDS
// files into the device library as the installation wizard does, and
// devices made from them into the channel as the library's copy and a
// device's connection page will, and saves the channel. It runs in the
// road's user folder while the console is not running.
//
//     RoadChannelFixture EDS...
//     RoadChannelFixture --edit-param
//     RoadChannelFixture --read-param NUMBER KEY
//
// Each EDS file is installed into the library; each installed file gives
// one device of the channel with its default connection.
// Prints one line a device, "<library file>\t<number>\t<name>\t<connections>"
// (the library names its copy of an EDS file by the device's identity), and exits 1
// with the library's messages when a step fails. --edit-param edits a
// device's parameter in its editor page and saves the channel,
// --read-param prints a device's parameter (see RoadParamEdit.h).

#include "KorvoProtocolExports.h"

#include "RoadParamEdit.h"

#include "ProtocolTestDoubles.h"

#include "CAnalyzeEDS.h"
#include "CEdsInserter.h"
#include "EdsLibraryHandOver.h"
#include "EdsWizardBatch.h"

#include "BaseDeviceNumbers.h"
#include "BaseDllRules.h"
#include "BaseGlobalEntry.h"
#include "CBaseLnkConfig.h"
#include "UserDeviceModel.h"
#include "UserDeviceOffered.h"
#include "UserParamConnection.h"

#include "CAppParamAddress.h"
#include "CAppParamGroup.h"
#include "CAppParamNumeric.h"

#include <QApplication>
#include <QMap>
#include <QStringList>

#include <cstdio>
#include <memory>

namespace {

constexpr int kBoard = 1;
constexpr int kChannel = 0;
constexpr unsigned kEtherNetIp = 156;
const QString kDeviceAlias = QStringLiteral("EQUIPMENT_PROFILE_EIP");

korvo::test::RecordingSink g_sink;

[[noreturn]] void Fail(const char* step)
{
    std::fprintf(stderr, "RoadChannelFixture: %s failed\n", step);
    for (const QString& text : g_sink.messages + g_sink.boxes)
        std::fprintf(stderr, "  %s\n", qPrintable(text.trimmed()));
    std::exit(1);
}

// The library's device nodes by their EDS file name, wherever its tree
// holds them.
void CollectDevices(CAppParamGroup* group, QMap<QString, CAppParamGroup*>& devices)
{
    for (CAppKeyPosition position = group ? group->GetStartPosition() : CAppKeyPosition(); position;) {
        CAppParamGroup* child = group->GetNextPtr(position)->GetGroup();
        if (!child)
            continue;
        QString file;
        if (child->GetValue(QStringLiteral("INF_FILE_NAME"), file) && !file.isEmpty())
            devices.insert(file, child);
        else
            CollectDevices(child, devices);
    }
}

void SetNumber(CAppParamGroup* group, const QString& key, const CAppVariant& value, quint16 type)
{
    group->RemoveParam(key);
    auto number = std::make_unique<CAppParamNumeric>(key);
    number->SetType(type);
    number->SetVariant(value);
    group->SetAt(key, number.release());
}

// The channel's copy of a library device, as the library's copy makes it:
// a clone with the next free device number, in the configuration's tree.
CAppParamGroup* CopyIntoChannel(CAppParam* libraryDevice, int index)
{
    std::unique_ptr<CAppParam> clone(CloneParam(libraryDevice));
    CAppParamGroup* device = clone ? clone->GetGroup() : nullptr;
    if (!device)
        return nullptr;
    device->SetValue(QStringLiteral("NEXILANE NUMBER"), GetFreeNexilaneNumber(device));
    device->SetAlias(kDeviceAlias);
    // Shown at the top of the channel's tree, as its other top nodes.
    device->SetRef(QStringLiteral("\\"));
    device->ModifyFlags(CAppParam::FLAG_HIDDEN, 0);
    SetNumber(device, QStringLiteral("EQUIPMENT STATE"), CAppVariant(qint32(1)), CAppVariant::VT_I4);
    auto address = std::make_unique<CAppParamAddress>(QStringLiteral("IP address"));
    address->SetData(QByteArray("\xC0\xA8\x01", 3) + char(100 + index));
    device->SetAt(QStringLiteral("NET_IPADDR"), address.release());
    if (!GetUserConfigLink()->AddParam(clone.get()))
        return nullptr;
    clone.release();
    return device;
}

int CountChildren(CAppParamGroup* group)
{
    int count = 0;
    for (CAppKeyPosition position = group ? group->GetStartPosition() : CAppKeyPosition(); position;) {
        group->GetNextPtr(position);
        ++count;
    }
    return count;
}

// The device's connections: the library's analysis configured its default
// one; without it, the first EDS connection that configures, as its
// connection page adds it.
int ConfigureConnections(CAppParamGroup* device)
{
    CAppParamGroup* displayed = nullptr;
    if (device->GetAt<CAppParamGroup>(QStringLiteral("DISPLAYGRP_CONN"), displayed) &&
        CountChildren(displayed))
        return CountChildren(displayed);
    CAppParamGroup* entries = nullptr;
    if (!device->GetAt<CAppParamGroup>(QStringLiteral("CONNECTIONMANAGER"), entries) || !entries)
        return 0;
    CAppParamGroup* configured = userdevice::EnsureChildGroup(device, QStringLiteral("CONFIGURED_CONN"));
    for (CAppKeyPosition position = entries->GetStartPosition(); position;) {
        auto* entry = static_cast<CUserParamConnection*>(
            CAppDynamic::GetPtrClass(CUserParamConnection::GetThisClass(), entries->GetNextPtr(position)));
        if (entry && configured && ConfigureConnection(entry, device, configured, nullptr))
            return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: RoadChannelFixture EDS... | --edit-param | --read-param NUMBER KEY\n");
        return 1;
    }
    if (!InitDLL(&g_sink, 0))
        Fail("InitDLL");
    ST_CONFIG_INFO info{};
    info.dwSize = kConfigInfoSize;
    info.dwBoard = kBoard;
    info.dwChannel = kChannel;
    info.dwProtocol = qint16(kEtherNetIp);
    info.wVersion = kConfigInfoVersion;
    info.byDataAlignment = 4;
    UserConfigSetInfo(&info);
    EquipListSetProtocol(kEtherNetIp);
    korvo::test::FakeTreeCtrl libraryTree;
    korvo::test::FakeTreeCtrl channelTree;
    EquipListInit(&libraryTree);
    CAppParamGroup* library = GetEquipListLink() ? GetEquipListLink()->GetRootGroup() : nullptr;
    if (!library)
        Fail("opening the device library");

    const QString mode = QString::fromLocal8Bit(argv[1]);
    if (mode == QLatin1String("--edit-param"))
        return EditFirstDeviceParam(kBoard, kChannel, &channelTree) ? 0 : 1;
    if (mode == QLatin1String("--read-param"))
        return argc == 4 && PrintDeviceParam(kBoard, kChannel, &channelTree, argv[2], argv[3]) ? 0 : 1;

    QMap<QString, CAppParamGroup*> before;
    CollectDevices(library, before);
    // As the installation wizard's file page and its last page do.
    CAnalyzeEDS analyzer;
    if (!analyzer.Init(CAnalyzeEDS::MODE_FAST))
        Fail("starting the EDS analyser");
    CEdsWizardBatch batch;
    for (int i = 1; i < argc; ++i) {
        CEdsInserter inserter;
        QString text;
        quint8 status = 0;
        CAppParamGroup* profile = nullptr;
        if (!inserter.InsertEds(&batch.Profiles(), QString::fromLocal8Bit(argv[i]), analyzer, text, status,
                                profile)) {
            delete profile;
            Fail("installing an EDS file");
        }
        batch.Append(profile, status, text, QString::fromLocal8Bit(argv[i]));
    }
    QList<bool> kept;
    for (qsizetype i = 0; i < batch.Size(); ++i)
        kept.append(batch.Status(i) == CEdsInserter::INSERTED ||
                    batch.Status(i) == CEdsInserter::INSERTED_WITH_WARNINGS);
    HandOverToLibrary(batch, kept);
    QMap<QString, CAppParamGroup*> after;
    CollectDevices(library, after);
    QStringList installed;
    for (auto device = after.cbegin(); device != after.cend(); ++device) {
        if (!before.contains(device.key()))
            installed.append(device.key());
    }
    if (installed.size() != argc - 1) {
        for (const QString& file : after.keys())
            std::fprintf(stderr, "library: %s\n", qPrintable(file));
        Fail("installing the EDS files");
    }

    if (!UserConfigOpen(kBoard, kChannel, 0, &channelTree, nullptr))
        Fail("UserConfigOpen");
    int index = 0;
    for (const QString& file : installed) {
        CAppParamGroup* device = CopyIntoChannel(after.value(file), index++);
        // The library keeps its node analysed; the channel's copy holds the
        // EDS data only while it is edited, as every device of a channel.
        if (device)
            UnloadDeviceEdsData(device, 2);
        if (!device || !LoadDeviceEdsData(device))
            Fail("copying a library device into the channel");
        const int connections = ConfigureConnections(device);
        UnloadDeviceEdsData(device, 1);
        quint32 number = 0;
        device->GetValue(QStringLiteral("NEXILANE NUMBER"), number);
        std::printf("%s\t%u\t%s\t%d\n", qPrintable(file), number, qPrintable(device->GetName()), connections);
    }
    SetModified(1);
    if (!UserConfigSave())
        Fail("UserConfigSave");
    UserConfigClose();
    return 0;
}
