#pragma once
// The scene of the command and icon rules' tests: the library's classes
// bound as its load binds them, the three trees opened on the shipped
// descriptions (the device library on the files of a fresh installation),
// the online session and the transfer built at their rows, and builders of
// devices, chassis and detected devices shown in the trees. Commands are
// asked (is it offered?) and run as the console asks and runs them.

#include "DeviceLibraryScene.h"

#include "CAppDynamic.h"

#include <QByteArray>
#include <QString>

#include <vector>

class CAppParam;
class CAppParamGroup;
class CBaseLnkConfig;

namespace korvo::test {

// Console command numbers.
inline constexpr unsigned kCmdDelete = 20003;
inline constexpr unsigned kCmdAdd = 20004;
inline constexpr unsigned kCmdOption = 20006;
inline constexpr unsigned kCmdDiagnostic = 20009;
inline constexpr unsigned kCmdGoOnline = 20014;
inline constexpr unsigned kCmdGoOffline = 20015;
inline constexpr unsigned kCmdDownload = 20016;
inline constexpr unsigned kCmdVerify = 20024;
inline constexpr unsigned kCmdUpload = 20025;
inline constexpr unsigned kCmdAddModule = 20026;
inline constexpr unsigned kCmdOnline = 0xFFFF0005u;

class CommandScene
{
public:
    // The library list of the installation is the text given, when one is.
    explicit CommandScene(const char* libraryList = nullptr);
    ~CommandScene();
    CommandScene(const CommandScene&) = delete;
    CommandScene& operator=(const CommandScene&) = delete;

    CBaseLnkConfig* config() const;
    CBaseLnkConfig* library() const;
    CBaseLnkConfig* network() const;
    LinkScene& links() { return libraryScene.link; }

    // Whether the command is offered on the link's selection, and the
    // command carried out, as the console does each.
    int ask(CBaseLnkConfig* link, unsigned id);
    int run(CBaseLnkConfig* link, unsigned id);
    // Selects the parameter's item of the link's tree.
    void select(CBaseLnkConfig* link, CAppParam* param);

    // A device of the configuration below its root, shown in the tree.
    CAppParamGroup* addDevice(const QString& key, const QString& alias, quint32 number);
    // The device's chassis with empty slots (no EDS file), shown with its
    // slots in the tree.
    CAppParamGroup* addChassis(CAppParamGroup* device, int slotCount);
    // A detected device of the network tree.
    CAppParamGroup* addDetected(const QString& key);

    void clearHost();

    // The configuration's nodes of the alias, in key order.
    std::vector<CAppParamGroup*> configNodes(const QString& alias) const;
    // The bytes of a node's NET_IPADDR, empty without one.
    static QByteArray addressOf(CAppParamGroup* node);

    DeviceLibraryScene libraryScene;

private:
    std::vector<CAppDynamic::ST_REGISTRATION> m_registrations;
    KEL_EXTENSION_MODULE m_module;
    bool m_bound = false;
};

} // namespace korvo::test
