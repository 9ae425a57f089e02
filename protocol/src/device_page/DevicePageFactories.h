#pragma once
// The table of the device sheets' page factories by page class name: the
// units that build a page (the online pages "CPageDiag", "CPageOnlineInfo",
// "CPageOnlineAddress", "CPageParamOnline") register it when the library
// loads, and the property-sheet launcher creates the pages of a node's
// sheet from it, so that it needs no unit above its own. A factory gets
// the node, the resources of the tree that holds it and a display mode
// (the online information page: 0 a channel's module, 1 a device, 2 a
// chassis module; the chassis page: kChassisOnlyPageMode; other pages
// ignore it) and gives a new page, or null.

#include <QString>
#include <QStringList>

#include <functional>

class CAppParam;
class CAppResources;
class CHelpPage;

// The chassis page's mode of the chassis-only sheet (Add Module).
inline constexpr int kChassisOnlyPageMode = 3;

using DevicePageFactory = std::function<CHelpPage*(CAppParam* node, CAppResources* resources, int mode)>;

// A later factory of the same class name replaces the earlier one.
void RegisterDevicePage(const QString& className, const DevicePageFactory& factory);
void UnregisterDevicePage(const QString& className);
bool HasDevicePage(const QString& className);
// The class names registered, in the order they were first registered.
QStringList RegisteredDevicePages();
// A new page of the class (the caller or the sheet it joins owns it);
// null when no factory has that name or the factory gives none.
CHelpPage* CreateDevicePage(const QString& className, CAppParam* node, CAppResources* resources,
                            int mode = 1);
