#pragma once
// The item side's tree nodes: below a device's item of the configuration
// tree, a device node (10001) holding the device record, and below it one
// module node (10000) per module, whose items the item lists show.

#include "KorvoProtocol.h"

struct st_module;
struct st_topic;

class CModuleNode : public CTreeNode
{
public:
    static constexpr int kNoDevice = 256;
    static constexpr int kNoIndex = 999999;

    explicit CModuleNode(st_module* module = nullptr) : m_pModule(module) { SetType(kTreeNodeModule); }
    int m_nDeviceNumber = kNoDevice;
    int m_nIndex = kNoIndex; // the module's place in its device's list
    st_module* m_pModule;
};

class CTagConfigNode : public CTreeNode
{
public:
    explicit CTagConfigNode(st_topic* device = nullptr) : m_pDevice(device) { SetType(kTreeNodeDevice); }
    st_topic* m_pDevice;
};
