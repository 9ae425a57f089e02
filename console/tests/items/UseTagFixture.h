#pragma once
// The full item implementation of board 1, channel 0 over a tree in memory
// and a recording host, with its store in the active configuration folder
// of a private settings sandbox; and descriptors of single values and
// arrays.

#include "CUseTag.h"
#include "ItemTestSupport.h"
#include "ItemTypes.h"
#include "SettingsSandbox.h"

#include <gtest/gtest.h>

#include <filesystem>

struct DeclaredModule
{
    QString key;
    int inputBits = 0;
    int outputBits = 0;
    QString name = QStringLiteral("Module");
};

inline ST_ITEM_DESC SingleItem(quint16 type, quint32 placeBits)
{
    ST_ITEM_DESC item{};
    item.dwKind = kItemKindSingle;
    item.wType = type;
    item.dwPlace = placeBits;
    return item;
}

inline ST_ITEM_DESC ArrayItem(quint16 type, quint32 count, quint32 placeBits)
{
    ST_ITEM_DESC item{};
    item.dwKind = kItemKindArray;
    item.wType = type;
    item.dwPlace = placeBits;
    item.array.dwCount = count;
    return item;
}

// A member of a descriptor as a value: the descriptor is packed, so its
// members are compared as copies, never bound to a reference.
template <typename Value> Value Unpacked(Value value)
{
    return value;
}

// Type codes of single values and arrays the tests use.
inline constexpr quint16 kBitInput = 4100;
inline constexpr quint16 kBitOutput = 4186;
inline constexpr quint16 kByteInput = 4200;
inline constexpr quint16 kWordInput = 4102;
inline constexpr quint16 kWordOutput = 4197;
inline constexpr quint16 kDwordInput = 4400;
inline constexpr quint16 kRealInput = 4402;
inline constexpr quint16 kByteInputArray = 10;
inline constexpr quint16 kByteOutputArray = 11;

class UseTagFixture : public testing::Test
{
protected:
    UseTagFixture()
    {
        m_settings.writeConfigPathIni("ConfigPath=Plant\r\n");
        std::filesystem::create_directories(Folder().toStdString());
        host.configDir = Folder();
        tree.labels = [this](HTREEITEM item) { return Label(item); };
        items.SetTreeCtrl(&tree);
    }
    QString Folder() const { return m_settings.configFolder() + QStringLiteral("/Plant"); }
    QString StoreFile(const char* extension, int board = 1, int channel = 0) const
    {
        return Folder() + QStringLiteral("/ConfTag%1_%2").arg(board).arg(channel) + QLatin1String(extension);
    }

    // A device item of the library's tree and a pass over its modules.
    HTREEITEM NewDeviceItem(const QString& text = QStringLiteral("Device"))
    {
        return tree.AddLibraryItem(text);
    }
    st_topic* Declare(HTREEITEM device, int number, const QList<DeclaredModule>& modules, int parent = -1,
                      CUseTag* target = nullptr)
    {
        CUseTag& use = target ? *target : items;
        use.DeclareDevice(device, number, parent, 1, 7);
        for (const DeclaredModule& module : modules)
            use.DeclareModule(module.name, 8, module.key, module.inputBits, module.outputBits);
        use.EndDeclaration();
        return devices.Lookup(CUseTag::DeviceKey(device));
    }
    static st_module* ModuleOf(st_topic* device, const QString& key)
    {
        for (const auto& module : device->modules)
            if (module->strKey == key)
                return module.get();
        return nullptr;
    }
    static QStringList ItemNames(const st_module* module)
    {
        QStringList names;
        for (const auto& item : module->items)
            names.append(item->strName);
        return names;
    }
    // The labels the channel tree gives the item side's nodes.
    QString Label(HTREEITEM item)
    {
        if (auto* module = tree.NodeAt<CModuleNode>(item))
            return QStringLiteral("Position: %1  %2")
                .arg(module->m_nIndex, 3, 10, QLatin1Char('0'))
                .arg(module->m_pModule->strName);
        if (auto* device = tree.NodeAt<CTagConfigNode>(item))
            return QStringLiteral("Device: ") + device->m_pDevice->strName;
        return QString();
    }

    korvo::test::SettingsSandbox m_settings;
    FakeItemHost host;
    FakeItemTree tree;
    CDeviceMap devices;
    CUseTag items{host, devices, 1, 0};
};
