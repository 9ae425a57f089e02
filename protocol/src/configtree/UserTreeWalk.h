#pragma once
// Small walks over the configuration tree that the configuration model's
// rules and checks share: typed lookups that answer null, the child groups
// of a group, the modules of a device's first chassis group and the
// insertion of a new child that the group then owns.

#include "UserConfigKeys.h"

#include "BaseEdsServices.h"

#include "CAppParamGroup.h"

#include <memory>

// The parameter of class T (or derived from it) at the path, or null: a
// parameter of another class counts as absent, since the tree may come
// from a damaged or foreign file.
template <typename T> T* ParamAt(CAppParamGroup* group, const QString& path)
{
    CAppParam* param = nullptr;
    if (!group || !group->GetAt<CAppParam>(path, param) || !param)
        return nullptr;
    return CAppDynamic::GetPtrClass(T::GetThisClass(), param) ? static_cast<T*>(param) : nullptr;
}

// Calls the function with each direct child of the group that is a group.
template <typename Function> void ForEachChildGroup(CAppParamGroup* group, Function function)
{
    for (CAppKeyPosition position = group ? group->GetStartPosition() : nullptr; position;) {
        CAppParam* child = group->GetNextPtr(position);
        if (CAppParamGroup* inner = child ? child->GetGroup() : nullptr)
            function(inner);
    }
}

// Calls the function with each module group of the device's first group
// whose key matches "GRP_CHASSISMODULE*".
template <typename Function> void ForEachModule(CAppParamGroup* device, Function function)
{
    ForEachChildGroup(FirstChassisGroup(device), function);
}

// The device's own group, then each of its modules.
template <typename Function> void ForDeviceAndModules(CAppParamGroup* device, Function function)
{
    function(device);
    ForEachModule(device, function);
}

// The connections of a device or module: the children of its
// "DISPLAYGRP_CONN" that are groups.
template <typename Function> void ForEachConnection(CAppParamGroup* group, Function function)
{
    ForEachChildGroup(ParamAt<CAppParamGroup>(group, userkeys::kDisplayedConnections), function);
}

// Adds the parameter under the key; the group owns it from then on. Null
// (and the parameter freed) when the key is taken or the group refused it.
template <typename T> T* AdoptChild(CAppParamGroup* group, const QString& key, std::unique_ptr<T> param)
{
    if (!group || !param)
        return nullptr;
    group->SetAt(key, param.get());
    if (param->GetParent() != group)
        return nullptr;
    return param.release();
}
