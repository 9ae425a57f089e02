#pragma once
// The chassis and module nodes of modular devices in the configuration
// tree: the chassis node rebuilt with its modules in slot order, the labels
// of module nodes, and their relabelling when the display choice changes.

#include "KorvoProtocol.h"

#include <QString>

class CAppParam;
class CAppParamGroup;

// Deletes and re-inserts the chassis node of the device (its first
// "GRP_CHASSISMODULE*" group) with its modules; the holder gets the new
// item. A chassis node that was there keeps its expanded state.
void RebuildChassisNode(CAppParamGroup* device, HTREEITEM& chassisItem);
// Rebuilds the module nodes under a chassis node: for each display slot
// the first module of that slot.
void InsertChassisModuleNodes(HTREEITEM chassisItem);
// The module's name without a slot, else "[slot]  occupant".
void GetModuleNodeText(QString& text, CAppParamGroup* module);
// Relabels every chassis and module node of the configuration tree.
void RefreshChassisModuleTexts();
