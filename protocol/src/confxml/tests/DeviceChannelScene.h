#pragma once
// The scene of the tests of the device list: the shipped device library and
// configuration descriptions open in their links (a new channel), a library
// folder whose EDS files are links to the fixtures or the shared files, and
// devices, chassis and modules of the channel built from them as the device
// pages build them: analysed, their connections configured, and their EDS
// data stored away again.

#include "ConfXmlScene.h"
#include "UserDeviceTestSupport.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <filesystem>

class CAppParamGroup;
class CUserParamConnection;

namespace korvo::test {

// The fixtures of these tests.
std::filesystem::path ConfXmlFixture(const std::string& name);

class DeviceChannelScene
{
public:
    DeviceChannelScene();
    ~DeviceChannelScene();
    DeviceChannelScene(const DeviceChannelScene&) = delete;
    DeviceChannelScene& operator=(const DeviceChannelScene&) = delete;

    // Both links opened.
    bool opened() const { return m_opened; }
    CAppParamGroup* root() const;
    // The library file of the name is a link to the file.
    bool linkEds(const std::filesystem::path& file, const QString& name = QString());

    // A device of the channel on the library file, analysed (its EDS data
    // loaded until store()): number, address, and the state given.
    CAppParamGroup* addDevice(const QString& key, const QString& edsFile, quint32 number,
                              const QByteArray& address, qint32 state = 1);
    // The module in the device's chassis (made on the first module),
    // analysed with the device as its other node.
    CAppParamGroup* addModule(CAppParamGroup* device, quint32 slot, const QString& edsFile);
    // The node's EDS connection of the key configured: its displayed
    // connection, or null.
    CAppParamGroup* configure(CAppParamGroup* node, const QString& entryKey);
    // The node's first EDS connection whose I/O type is the one given
    // (63 and 64 for the rack-optimisation ones), configured.
    CAppParamGroup* configureType(CAppParamGroup* node, int ioType);
    // The EDS data stripped again, the edited values kept, as a confirmed
    // device page leaves it.
    void store(CAppParamGroup* device);

    // What went to the host's output at the level, and the boxes shown.
    QStringList messages(int level) const;
    QStringList boxes() const;
    void clearOutput();

    usereds::test::DeviceModelScene model;

private:
    TemplateScope m_templates;
    bool m_opened = false;
};

// The EDS connection behind a displayed connection.
CUserParamConnection* EdsConnectionOf(CAppParamGroup* displayed);
// The bytes of a hexadecimal text ("20 04 24 01").
QByteArray BytesOfHex(const QString& text);

} // namespace korvo::test
