#pragma once
// The item side's tree nodes: a module, whose items the item lists show,
// and a device with its name.

#include "KorvoProtocol.h"

class CModuleNode : public CTreeNode
{
public:
    CModuleNode() { SetType(kTreeNodeModule); }
    int m_nIndex = 0;
    QString m_strName;
};

class CTagConfigNode : public CTreeNode
{
public:
    CTagConfigNode() { SetType(kTreeNodeDevice); }
    int m_nDeviceNumber = 0;
    QString m_strName;
};
