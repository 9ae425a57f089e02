#pragma once
// What the entry layer asks of the configuration model: one narrow
// interface, so that the entry layer builds and tests without the model.
// The library's own model answers unless another one is set.

#include "KorvoProtocol.h"

#include <QString>
#include <QStringList>

class CUserConfigModel
{
public:
    virtual ~CUserConfigModel() = default;

    // Reads the local adapter's address (IP_ADDRESS of section Option of
    // option.ini in the EDS library folder, "0.0.0.0" when absent or not a
    // dotted address).
    virtual void LoadLocalAdapterIp() = 0;
    virtual QString GetLocalAdapterIp() = 0;
    // Puts the address the user picked in place of the one read at load;
    // a model that keeps no address of its own ignores it.
    virtual void SetLocalAdapterIp(const QString& text);
    // The same in network byte order, as the driver is started with; 0 for
    // 0.0.0.0 or a text that is no address.
    virtual quint32 GetLocalAdapterAddress();
    // Deletes the files of one channel's configuration.
    virtual void DeleteChannelConfigFiles(quint32 board, quint32 channel) = 0;
    // The first default device name ("DEVICE" and a letter suffix) that no
    // device but the numbered one uses.
    virtual QString MakeDefaultTopicName(quint32 number);
    // 1 when the name is valid for the numbered device; a refused name is
    // shown in a message box.
    virtual int CheckTopicName(quint32 number, const QString& name);
    // Rebuilds the connection nodes of the configuration tree; they belong
    // to the configuration model's own rules, so nothing here.
    virtual void RebuildConnectionNodes();
    // Relabels the device-name and connection nodes below the item after a
    // device name changed; those labels are the model's rules' own.
    virtual void RefreshConnectionNodeTextsBelow(HTREEITEM item);
};

// The model in use; null puts the library's own back.
CUserConfigModel& GetConfigModel();
// The entry layer's own model, whatever is in use.
CUserConfigModel& GetDefaultConfigModel();
void SetConfigModel(CUserConfigModel* model);

// The address of the local network adapter the driver starts on, in network
// byte order (first octet in the lowest-addressed byte): the one the model
// read at load until the user picks another.
quint32 GetSelectedAdapterIp();
void SetSelectedAdapterIp(quint32 address);

// The file-name patterns of a channel, formatted with board and channel.
const QStringList& ChannelConfigFilePatterns();
