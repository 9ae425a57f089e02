#pragma once
// The scene of the device model's tests: a private installation whose
// device library folder the test fills, the library link (the scanner's
// limits, the shipped keyword table, rack-optimization lists, the module
// template) and the configuration link (a channel with its connection
// maximum, the displayed-connection and keying templates), the entry
// layer as the analyser's host, and every EDS class registered.

#include "CUserRuleLoadEds.h"
#include "EdsFixtureHost.h"
#ifdef KORVO_BIN_DIR
#include "InstalledLibraryLink.h"
#endif
#include "SettingsSandbox.h"
#include "UserConnectionTestSupport.h"
#include "UserEdsClassScope.h"
#include "UserEdsTestSupport.h"
#include "UserParamConnection.h"
#include "UserTreeWalk.h"

#include "BaseFolders.h"
#include "BaseLibraryServices.h"

#include "CAppParamGroup.h"
#include "CAppResources.h"

#include <QDir>

#include <filesystem>
#include <memory>
#include <string>

namespace usereds::test {

// The connection entry classes beside the parameter classes (copies of
// connections are made by class name).
struct ConnectionClassScope
{
    ConnectionClassScope()
    {
        bound = CAppDynamic::KelBindExtensionModule(module, &module, kRows, std::size(kRows));
    }
    ~ConnectionClassScope() { CAppDynamic::KelTermExtensionModule(module); }
    ConnectionClassScope(const ConnectionClassScope&) = delete;
    ConnectionClassScope& operator=(const ConnectionClassScope&) = delete;

    static inline const CAppDynamic::ST_REGISTRATION kRows[] = {KEL_REGISTRATION_ROW(CUserParamConnection)};
    KEL_EXTENSION_MODULE module;
    int bound = 0;
};

// The resources of a link, made by the scene and owned by the link.
inline CAppResources* AttachResources(CBaseLnkConfig* link)
{
    auto* resources = new CAppResources;
    link->SetResources(resources);
    return resources;
}

class DeviceScene
{
public:
    // The library root holds the scanner's limits given (the fixture's
    // without).
    explicit DeviceScene(quint32 maxConnections = 16, CAppParamGroup* limits = nullptr)
    {
        InitFolders();
        QDir().mkpath(GetEdsLibraryPath());
        libraryRoot = limits ? limits : FixtureLibraryRoot();
        eds::test::AddKeywordTable(libraryRoot, QStringLiteral("KEY_EDS_LIST_FULL"),
                                   eds::test::ShippedKeywords(QStringLiteral("KEY_EDS_LIST_FULL")));
        CAppParamGroup* rack = AddGroup(libraryRoot, QStringLiteral("RACK_OPTIMIZATION"));
        adapters = AddGroup(rack, QStringLiteral("ADAPTERS"));
        library = std::make_unique<LinkScope>(0, libraryRoot);
        OpenConfiguration(maxConnections);
        BuildLibraryResources(AttachResources(GetEquipListLink()));
        InstallEdsAnalysisHost();
    }
#ifdef KORVO_BIN_DIR
    // The library link opened on the installed lib_tcp.xml as the program
    // opens it: its keyword tables, limits, rack-optimization lists,
    // templates and resources.
    struct InstalledLibrary
    {
    };
    DeviceScene(InstalledLibrary, quint32 maxConnections)
    {
        InitFolders();
        QDir().mkpath(GetEdsLibraryPath());
        installed = std::make_unique<eds::test::InstalledLibraryLink>();
        libraryRoot = installed->root();
        CAppParam* found = nullptr;
        if (libraryRoot && libraryRoot->GetAt(QStringLiteral("RACK_OPTIMIZATION\\ADAPTERS"), found))
            adapters = found->GetGroup();
        OpenConfiguration(maxConnections);
        InstallEdsAnalysisHost();
    }
#endif
    ~DeviceScene()
    {
        RemoveEdsAnalysisHost();
    }
    DeviceScene(const DeviceScene&) = delete;
    DeviceScene& operator=(const DeviceScene&) = delete;

    // A device of the configuration, under the alias of devices.
    CAppParamGroup* AddDevice(const QString& key, const QString& fileName)
    {
        CAppParamGroup* device = AddGroup(configRoot, key);
        device->SetAlias(QStringLiteral("EQUIPMENT_PROFILE_EIP"));
        AddText(device, QStringLiteral("INF_FILE_NAME"), fileName);
        return device;
    }
    // The file analysed in full into the node by the library's load rule.
    bool Analyse(const QString& fileName, CAppParamGroup* node)
    {
        return loadRule.LoadItem(fileName, node) != nullptr;
    }
    void WriteLibraryFile(const QString& name, const std::string& text) const
    {
        korvo::test::writeFileText((GetEdsLibraryPath() + name).toStdString(), text);
    }
    // The library holds the file where it is, through a link (never a copy).
    void LinkLibraryFile(const std::filesystem::path& file) const
    {
        std::filesystem::create_symlink(
            file, (GetEdsLibraryPath() + QString::fromStdString(file.filename().string())).toStdString());
    }

    korvo::test::SettingsSandbox sandbox;
    HostScope host;
    ClassScope classes;
    ConnectionClassScope connectionClasses;
    CAppParamGroup* libraryRoot = nullptr;
    CAppParamGroup* adapters = nullptr;
    CAppParamGroup* configRoot = nullptr;
    std::unique_ptr<LinkScope> library;
#ifdef KORVO_BIN_DIR
    std::unique_ptr<eds::test::InstalledLibraryLink> installed;
#endif
    std::unique_ptr<LinkScope> config;
    // The library's load rule, as the library link keeps one.
    CUserRuleLoadEds loadRule;

private:
    // The configuration link with a channel of that connection maximum.
    void OpenConfiguration(quint32 maxConnections)
    {
        configRoot = new CAppParamGroup(QStringLiteral("config"));
        CAppParamGroup* general =
            AddGroup(AddGroup(configRoot, QStringLiteral("CHANNEL")), QStringLiteral("GEN_GROUP_GENERAL"));
        AddNumber(general, QStringLiteral("GEN_MAX_CONNECTIONS"), maxConnections);
        config = std::make_unique<LinkScope>(2, configRoot);
        BuildConfigResources(AttachResources(GetUserConfigLink()));
    }
    // The displayed connection's template holds an id of its own: it must
    // never count as one in use.
    static void BuildConfigResources(CAppResources* resources)
    {
        CAppParamGroup* constants = AddGroup(resources, QStringLiteral("SYS_CONST"));
        CAppParamGroup* connection = AddGroup(constants, QStringLiteral("CONN_TEMP"));
        AddDisplayTemplate(connection);
        AddNumber(connection, QStringLiteral("GEN_CONN_ID"), 1);
        CAppParamGroup* keying = AddGroup(constants, QStringLiteral("GENERIC_KEYING"));
        AddNumber(keying, QStringLiteral("KEYING_MODE"), 0);
    }
    static void BuildLibraryResources(CAppResources* resources)
    {
        CAppParamGroup* constants = AddGroup(resources, QStringLiteral("SYS_CONST"));
        CAppParamGroup* module = AddGroup(constants, QStringLiteral("GRP_MODULE"));
        AddText(module, QStringLiteral("INF_FILE_NAME"), QString());
        AddNumber(module, QStringLiteral("INDEX_SLOT"), 0);
        AddText(module, QStringLiteral("INF_CATALOG"), QString());
        // The analysis writes the kind of EDS only into a node that has the
        // value, as the library's device templates do.
        AddNumber(module, QStringLiteral("EDS_TYPE"), 2);
        AddText(constants, QStringLiteral("HELP_RO_CONN"), QStringLiteral("Rack optimization connection"));
    }
};

} // namespace usereds::test
