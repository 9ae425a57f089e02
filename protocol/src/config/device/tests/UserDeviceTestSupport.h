#pragma once
// The scene of the device model's tests: the device library of a fresh
// installation with its link open and the EDS classes bound, library files
// that are links to the fixture or shared files (so each is read where it
// is, never copied), and device nodes made from the library's template as
// the configuration makes them.

#include "DeviceLibraryScene.h"
#include "UserEdsClassScope.h"

#include "UserParamConnection.h"
#include "UserParamNumericEIP.h"
#include "BaseDllRules.h"
#include "CBaseLnkConfig.h"
#include "UserDeviceQueries.h"
#include "UserParamFromEds.h"
#include "UserParamHelpers.h"
#include "UserDeviceKeys.h"
#include "UserTreeWalk.h"

#include "CAppDynamic.h"
#include "CAppParamGroup.h"
#include "CAppParamValue.h"
#include "CAppToolsXML.h"

#include "TestSupport.h"

#include <QFile>

#include <filesystem>
#include <memory>

namespace usereds::test {

inline std::filesystem::path DeviceFixture(const std::string& name)
{
    return korvo::test::sourceDir() / "protocol/src/config/device/tests/data/device-model" / name;
}

class DeviceModelScene
{
public:
    // The library's description is read from the folder given (the
    // shipped sources without one).
    explicit DeviceModelScene(const QString& descriptionFolder = QString())
    {
        // Copies of connections are made by class name, as in the library.
        CAppDynamic::SetRegisterClass(&CUserParamConnection::m_stRegisterClass);
        if (!descriptionFolder.isEmpty())
            CAppToolsXML::SetPath(descriptionFolder);
        opened = library.openLibrary();
    }

    // The library file of that name is the file given, read through a link.
    bool LinkLibraryFile(const QString& name, const std::filesystem::path& file) const
    {
        const QString link = library.libraryFile(name);
        QFile::remove(link);
        return QFile::link(QString::fromStdString(file.string()), link);
    }
    bool LinkFixture(const std::string& name) const
    {
        return LinkLibraryFile(QString::fromStdString(name), DeviceFixture(name));
    }

    // A node as the configuration holds it before its EDS is loaded: a copy
    // of the library's device template with its name and EDS file.
    std::unique_ptr<CAppParamGroup> NewNode(const QString& name, const QString& fileName) const
    {
        CAppParam* source = nullptr;
        CAppParamGroup* root = library.libraryRoot();
        if (!root || !root->GetAt(QStringLiteral("ETHERNETIP_EDS"), source))
            return nullptr;
        std::unique_ptr<CAppParam> copy(CloneParam(source));
        if (!copy || !copy->GetGroup())
            return nullptr;
        std::unique_ptr<CAppParamGroup> node(static_cast<CAppParamGroup*>(copy.release()));
        node->SetKey(name);
        node->SetName(name);
        auto file = std::make_unique<CAppParamValue>(QStringLiteral("EDS file"));
        file->SetVariant(CAppVariant(fileName));
        node->RemoveParam(userkeys::kEdsFile);
        AdoptChild(node.get(), userkeys::kEdsFile, std::move(file));
        return node;
    }

    // The errors on the host's output since the last clear.
    QStringList Errors() const { return library.errors(); }
    QStringList Boxes() const { return library.link.sink.boxes; }
    void ClearOutput()
    {
        library.link.sink.messages.clear();
        library.link.sink.levels.clear();
        library.link.sink.boxes.clear();
    }

    ClassScope classes;
    korvo::test::DeviceLibraryScene library;
    bool opened = false;
};

template <typename T> T* NodeAt(CAppParamGroup* node, const QString& path)
{
    return ParamAt<T>(node, path);
}

// The key of the first number of the device's parameters that can take
// another value, with that value in `edit`; empty when there is none.
inline QString EditableParam(CAppParamGroup* node, CAppVariant& edit)
{
    QString found;
    ForEachChildOf(NodeAt<CAppParamGroup>(node, devicekeys::kParams), [&](CAppParam* child) {
        if (!found.isEmpty() || !IsExactClass(child, "CUserParamNumericEIP") ||
            child->IsFlagsEnable(userkeys::kFlagReadOnly))
            return;
        auto* numeric = static_cast<CUserParamNumericEIP*>(child);
        const CAppVariant minimum = numeric->GetMinValue();
        const CAppVariant maximum = numeric->GetMaxValue();
        if (minimum.IsEmpty() || maximum.IsEmpty() || minimum.ToString() == maximum.ToString())
            return;
        edit = numeric->GetVariant().ToString() == minimum.ToString() ? maximum : minimum;
        found = child->GetKey();
    });
    return found;
}

} // namespace usereds::test
