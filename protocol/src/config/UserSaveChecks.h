#pragma once
// The checks a save runs before anything is written: the channel budget,
// local-slave assembly instances, tag names of connections and class 1
// target tags, RPIs and their connection time-outs, empty tag names and
// devices that share an address. Each refusal tells the user why; the
// questions let the user save all the same.

#include <QByteArray>
#include <QList>
#include <QString>

class CAppParamGroup;

// The seven checks in order, stopping at the first that refuses: 1 when
// the save may go on.
int RunSaveChecks();

// Tag names of connections must not be empty where they are shown.
class CConnectionSymbolCheck
{
public:
    // 0 at the first device with an empty shown tag name; the number of
    // that device is then kept.
    int CheckAllDevices();
    // 1 when no shown tag name of the device's connections (its modules'
    // included) is empty; also asked by the connection page.
    int CheckDevice(CAppParamGroup* device);
    int CheckConnections(CAppParamGroup* group);
    static int IsSymbolSet(CAppParamGroup* connection);

    quint32 m_dwNumber = 0;
};

// Tag names are unique among the connections of all devices that share one
// address text, modules included.
class CTagNameCheck
{
public:
    // Shows 11621 with the device's address at the first duplicate.
    int CheckAllDevices();
    int CheckDevice(CAppParamGroup* device);
    int CheckConnections(CAppParamGroup* group);

    CAppParamGroup* m_pDevice = nullptr;
    QString m_strAddress;
};

class CTagNameSearch
{
public:
    // 1 when no other shown connection of a device with the same address
    // text carries the name.
    int IsUnique(const QString& name, const QString& address, CAppParamGroup* skip);
    int CheckDevice(CAppParamGroup* device);
    int CheckConnections(CAppParamGroup* group);

    QString m_strName;
    QString m_strAddress;
    CAppParamGroup* m_pSkip = nullptr;
    CAppParamGroup* m_pDevice = nullptr;
    QString m_strDeviceAddress;
};

// Two assemblies of local slaves with one instance ask the user (11599).
int CheckLocalSlaveInstances();
// Names of class 1 target tags: not empty, at most 255 characters.
int CheckClass1TagNames();
// Each input and output RPI lies in its range, and RPI x 1000 x the
// time-out multiplier stays below 2^32 microseconds.
int CheckAllRpis();
int CheckGroupRpis(CAppParamGroup* group, quint32 number);
int CheckConnectionRpi(const QString& key, CAppParamGroup* connection, quint32 number);
// Asks the user when two nodes carry one address; 1 to go on.
int CheckDeviceAddresses();
// Adds the address to the list; 0 when it is there already.
int AddUniqueDeviceAddress(QList<QByteArray>& addresses, const QByteArray& address);
