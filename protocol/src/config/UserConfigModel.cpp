/*
 * Implements the configuration model by forwarding each call: adapter and channel file requests go
 * to the default model, topic names and connection nodes to free functions. It holds no state of
 * its own.
 */
#include "UserConfigModel.h"

#include "UserConnectionNodes.h"
#include "UserDeviceNames.h"

#include "BaseConfigModel.h"

namespace {

class UserConfigModel final : public CUserConfigModel
{
public:
    void LoadLocalAdapterIp() override { GetDefaultConfigModel().LoadLocalAdapterIp(); }
    QString GetLocalAdapterIp() override { return GetDefaultConfigModel().GetLocalAdapterIp(); }
    void SetLocalAdapterIp(const QString& text) override { GetDefaultConfigModel().SetLocalAdapterIp(text); }
    void DeleteChannelConfigFiles(quint32 board, quint32 channel) override
    {
        GetDefaultConfigModel().DeleteChannelConfigFiles(board, channel);
    }
    QString MakeDefaultTopicName(quint32 number) override
    {
        QString text;
        ::MakeDefaultTopicName(text, number);
        return text;
    }
    int CheckTopicName(quint32 number, const QString& name) override
    {
        return ::CheckTopicName(number, name);
    }
    // The leading :: is essential: without it the call would find this member again and recurse
    // without end.
    void RebuildConnectionNodes() override { ::RebuildConnectionNodes(); }
    void RefreshConnectionNodeTextsBelow(HTREEITEM item) override { ::RefreshConnectionNodeTextsBelow(item); }
};

} // namespace

void InstallUserConfigModel()
{
    // Static, because SetConfigModel receives its address and the object must outlive this call.
    static UserConfigModel model;
    SetConfigModel(&model);
}
