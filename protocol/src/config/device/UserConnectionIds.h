#pragma once
// Connection ids: every I/O connection of the channel (each configured
// connection of a device and of its modules, each local slave, each class 1
// target tag) carries an id unique in the channel, from 1 to the channel's
// maximum number of connections; 0xFFFF means none. A pool hands out the
// lowest free ids for one operation.

#include <QByteArray>

class CAppParamGroup;

inline constexpr quint32 kNoConnectionId = 0xFFFF;
// Ids are 16-bit and 0xFFFF is none: no channel has more.
inline constexpr quint32 kHighestConnectionId = 0xFFFE;

// Where a displayed connection's id is also kept in the connection entry
// behind it: by default the EDS model's configured connection.
class CConnectionEntryIds
{
public:
    virtual ~CConnectionEntryIds() = default;
    // Finds the entry behind the displayed connection and, when there is
    // one, stores the id in it.
    virtual void SetConnectionID(CAppParamGroup* displayedConnection, quint32 id) = 0;
};
// Null: the EDS model's entries again.
void SetConnectionEntryIds(CConnectionEntryIds* entries);

class CConnectionIdPool
{
public:
    CConnectionIdPool();

    // The lowest free id, marked used; 0 when every id is taken. The first
    // call reads the ids of the configuration.
    quint32 AllocateId();
    // New ids for every configured connection of the device and of its
    // modules; a connection left without one gets 0xFFFF, which is
    // reported.
    void RenumberDevice(CAppParamGroup* device);

private:
    void Load();
    void MarkDevice(CAppParamGroup* device);
    void MarkConnections(CAppParamGroup* group);
    void MarkId(CAppParamGroup* node);
    // 0 when a connection got no id.
    int RenumberConnections(CAppParamGroup* group);

    QByteArray m_used;
    quint32 m_dwMaximum = 0;
    bool m_bLoaded = false;
};
