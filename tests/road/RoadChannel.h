#pragma once
// The road's channel with devices: what RoadChannelFixture puts into the
// channel from the shared EDS files, and what the saved files hold of it
// (config.xml through xmllint, EipConfData.BIN through its reader).

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>

namespace korvo::road {

// A device of the channel as the EDS file describes it, and what the
// fixture made of it.
struct ChannelDevice
{
    const char* file;
    // The library's name of its copy: vendor, product type and code, major
    // and minor revision, in hexadecimal.
    const char* libraryFile;
    quint16 vendor;      // [Device] VendCode
    quint16 productCode; // [Device] ProdCode
    QString number = {};
    QString name = {};
    int connections = 0;
};

// The devices of the road's channel, in the order the fixture numbers them.
QList<ChannelDevice> RoadChannelDevices();

// Runs the fixture on the user folder the process points at (the console
// not running); false with its messages in failure when it failed. Fills
// the number, name and connections of each device.
bool PutDevicesIntoChannel(QList<ChannelDevice>& devices, QString& failure);

// A device's parameter the fixture edited in its editor page.
struct EditedParam
{
    QString number;
    QString key;
    QString name;
    QString pageClass;
    QString before;
    QString typed;
};

// Runs the fixture's edit of a device's parameter in its editor page on
// the user folder the process points at (the console not running); false
// with its messages in failure when it failed.
bool EditDeviceParam(EditedParam& edited, QString& failure);

// The value the saved channel holds for the edited parameter; false with
// the fixture's messages in failure when it could not read it.
bool ReadDeviceParam(const EditedParam& edited, QString& value, QString& failure);

// The saved EipConfData.BIN as its reader decodes it; empty with the
// reason in failure when it could not read it.
QJsonObject ReadConfData(const QString& file, QString& failure);

} // namespace korvo::road
