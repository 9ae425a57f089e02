#pragma once
// The TCP/IP Interface and Ethernet Link settings of a live device, read
// into the rows of a port-configuration group and written back in four
// independent parts: configuration control, interface configuration (the
// static addresses and the domain name), host name and interface control.
// Reads go through the diagnostics client, writes are Set_Attribute_Single
// requests through the explicit-message helper. Two key lists tell the
// caller what the device refused or did not give (failed) and what was read
// or written (confirmed); each read, whole write and part write empties
// both first. The helper keeps no state: it is made around one operation.
//
// Device addresses come as the group stores them (first octet in the
// lowest-addressed byte); the address accessors take and give the address
// as a number with the first octet most significant.

#include <QString>
#include <QStringList>
#include <QtGlobal>

class CAppParamGroup;

class CQRN_OnlinePortConfiguration
{
public:
    // The parts of a partial write.
    enum Part { kGeneralPart = 0, kTcpIpPart = 1, kHostNamePart = 2, kPhysicalPart = 3 };

    virtual ~CQRN_OnlinePortConfiguration() = default;

    // The TCP/IP Interface object, then the Ethernet Link instance, into
    // the group. False (after the read message) when the TCP/IP read fails.
    bool ReadFromDevice(CAppParamGroup* group, quint32 ip, quint8 portInstance, QStringList& failed,
                        QStringList& confirmed);
    // Configuration control, host name, interface configuration and
    // interface control, in that order; a fault in one ends the sequence.
    void WriteAllToDevice(quint32 ip, quint8 portInstance, CAppParamGroup* group, QStringList& failed,
                          QStringList& confirmed);
    // One part (see Part); any other value writes nothing.
    void WritePartToDevice(quint32 ip, quint8 portInstance, CAppParamGroup* group, int part,
                           QStringList& failed, QStringList& confirmed);

    // The four writes; each appends its keys to one of the lists and
    // reports its own failure. True when the device took the value, or when
    // there was nothing to send.
    bool WriteConfigurationControl(quint32 ip, CAppParamGroup* group, QStringList& failed,
                                   QStringList& confirmed);
    bool WriteInterfaceConfiguration(quint32 ip, CAppParamGroup* group, QStringList& failed,
                                     QStringList& confirmed);
    bool WriteHostName(quint32 ip, CAppParamGroup* group, QStringList& failed, QStringList& confirmed);
    bool WriteInterfaceControl(quint32 ip, quint8 portInstance, CAppParamGroup* group, QStringList& failed,
                               QStringList& confirmed);

    // Four-byte address parameters by key; false when the key is absent or
    // not a four-byte address.
    static bool GetAddress(const QString& key, quint32& address, CAppParamGroup* group);
    static bool SetAddress(const QString& key, quint32 address, CAppParamGroup* group);
    // The configured address "NET_IPADDR" of the group's parent.
    static bool SetParentAddress(quint32 address, CAppParamGroup* group);
    // Warns when the parent's configured address differs from the address
    // read from the device.
    static void CheckParentAddress(quint32 readAddress, CAppParamGroup* group);
};
