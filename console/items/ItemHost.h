#pragma once
// What the full item implementation needs of the rest of the console: its
// message boxes and output lines, the wait cursor, the channel's protocol
// and the protocol library's rack exports, the configuration folder and
// the software version for the listing, and the configuration workspace's
// boards and channels (whose item stores hold the other device names). The
// application object implements it; tests fake it.

#include <QDateTime>
#include <QList>
#include <QString>

struct st_module_elt;

class ItemHost
{
public:
    // A message box (styles and answers of the console's message boxes).
    virtual int ShowItemMessage(const QString& text, unsigned style) = 0;
    // A line of the output window: level 0 error to 3 debug.
    virtual void AddItemOutput(const QString& text, int level) = 0;
    virtual void BeginItemWait() = 0;
    virtual void EndItemWait() = 0;

    // The protocol of the channel now open.
    virtual quint16 ItemProtocol() const = 0;
    // Whether a protocol library is bound.
    virtual bool HasProtocolBinding() const = 0;
    // 1 when the configuration holds a rack-optimised tag connection.
    virtual int IsRackOptimisedTags() = 0;
    // The device's rack slots and whether it is rack-optimised; 0 when the
    // library cannot tell.
    virtual int GetRackSlots(const QString& deviceKey, QList<st_module_elt>& slotList,
                             int& isRackOptimised) = 0;

    // The active configuration folder, without a trailing separator.
    virtual QString ItemConfigDir() const = 0;
    virtual QString ItemVersionText() const = 0;
    virtual int ItemServicePack() const = 0;
    virtual QDateTime ItemListingTime() const = 0;

    // The configuration workspace: whether a board has a node, its number of
    // channels, and a channel's protocol (-1 when missing).
    virtual bool HasItemBoard(int board) const = 0;
    virtual int ItemBoardChannelCount(int board) const = 0;
    virtual int ItemChannelProtocol(int board, int channel) const = 0;

protected:
    ~ItemHost() = default;
};
