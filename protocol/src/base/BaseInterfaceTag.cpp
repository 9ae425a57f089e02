/*
 * Forwards item declarations to one host interface, held as a plain pointer that is not owned
 * here. SetInterfaceTag has to come before the forwarding calls, and passing null makes them throw
 * again. GetInterfaceTag is the way to test for an interface, since it returns null instead of
 * throwing.
 */
#include "BaseInterfaceTag.h"

#include "BaseHostMessages.h"

#include "CAppException.h"
#include "CAppFormat.h"
#include "COutputInfoInterface.h"

namespace {

CInterfaceTag*& interfacePointer()
{
    static CInterfaceTag* items = nullptr;
    return items;
}

CInterfaceTag& items()
{
    // Checked on every call, so the wrappers can use the reference without a null test of their
    // own.
    if (!interfacePointer())
        throw CAppException(QStringLiteral("baseglobalentry"), __LINE__, ProtocolString(kBadPointerText));
    return *interfacePointer();
}

} // namespace

void SetInterfaceTag(CInterfaceTag* tagInterface)
{
    interfacePointer() = tagInterface;
}
CInterfaceTag* GetInterfaceTag()
{
    return interfacePointer();
}

void InterfaceTagDeclareDevice(HTREEITEM device, int number, int previousNumber, int state, int image)
{
    items().DeclareDevice(device, number, previousNumber, state, image);
}

void InterfaceTagDeclareModule(const QString& moduleText, int number, const QString& groupKey, int inputBits,
                               int outputBits)
{
    items().DeclareModule(moduleText, number, groupKey, inputBits, outputBits);
}

void InterfaceTagEndDeclaration()
{
    items().EndDeclaration();
}

int InterfaceTagInsertItem(const QString& itemName, const ST_ITEM_DESC* description,
                           const QString& moduleName)
{
    const int result = items().InsertItem(itemName, description, moduleName);
    // A refusal is only a warning: the shared text is replaced and sent, and the caller still
    // decides what to do with the code.
    if (result != 0) {
        SharedMessageText() = KelFormat(ProtocolString(kItemNotInsertedText), itemName);
        SendHostMessage(SharedMessageText(), COutputInfoInterface::Warning);
    }
    return result;
}

void InterfaceTagRenameModule(const QString& newModuleName, int flag)
{
    items().RenameModule(newModuleName, flag);
}
