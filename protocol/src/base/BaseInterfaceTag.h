#pragma once
// The host's item interface as the library uses it: each wrapper calls the
// operation of the stored interface and returns its result. Without an
// interface a wrapper raises "Bad pointer".

#include "KorvoProtocol.h"

#include <QString>

void SetInterfaceTag(CInterfaceTag* items);
CInterfaceTag* GetInterfaceTag();

void InterfaceTagDeclareDevice(HTREEITEM device, int number, int previousNumber, int state, int image);
void InterfaceTagDeclareModule(const QString& moduleText, int number, const QString& groupKey, int inputBits,
                               int outputBits);
void InterfaceTagEndDeclaration();
// A refused item (nonzero) is reported to the host at level 1; the result
// is returned as it came.
int InterfaceTagInsertItem(const QString& itemName, const ST_ITEM_DESC* description,
                           const QString& moduleName);
void InterfaceTagRenameModule(const QString& newModuleName, int flag);
