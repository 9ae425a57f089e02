#pragma once
// One node of the configuration workspace: the root, a board, a channel, the
// configuration, the tools folder or a tool.

#include <QtGlobal>

struct st_node_tool;

enum WorkspaceNodeType : quint32 {
    WorkspaceNodeRoot = 0,
    WorkspaceNodeBoard = 1,
    WorkspaceNodeChannel = 2,
    WorkspaceNodeConfiguration = 3,
    WorkspaceNodeToolsFolder = 4,
    WorkspaceNodeTool = 5,
};

struct st_workspace_node
{
    quint32 nodeType = WorkspaceNodeRoot;
    quint32 boardType = 0;              // index of the console description's board table
    quint32 channel = 0;                // from 0
    quint32 boardNumber = 0;            // from 1
    quint32 protocol = 0;               // protocol identifier of a channel
    const st_node_tool* tool = nullptr; // borrowed from the console description
    quint8 address[4] = {0, 0, 0, 0};   // IP address of a board, most significant first
};
