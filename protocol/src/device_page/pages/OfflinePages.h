#pragma once
// The offline device pages in the table of page factories by class name
// ("CPageDeviceGeneral", "CPageConnection", "CPageSimpleList",
// "CPageEDSInfo", "CPageSlaveGeneral", "CPageSlaveClass1Tag"), with their
// dialog templates. The framework keeps the templates' builders, which
// live in this library: the library takes both back before it is
// unloaded.

inline constexpr unsigned kDeviceGeneralDialog = 11011;
inline constexpr unsigned kSlaveGeneralDialog = 11012;
inline constexpr unsigned kConnectionDialog = 20143;
inline constexpr unsigned kSimpleListDialog = 20152;
inline constexpr unsigned kSlaveClass1TagDialog = 20165;

void RegisterOfflinePageTemplates();
void UnregisterOfflinePageTemplates();

void InstallOfflinePages();
void UninstallOfflinePages();
