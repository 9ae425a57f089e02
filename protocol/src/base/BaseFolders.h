#pragma once
// The folders the library works in, set when it is loaded from the
// installation settings: configuration, installation, XML descriptions,
// ini files, stored data and the EDS library. Paths use '/'; a folder
// whose setting cannot be read is built from an empty text.

#include "NativePath.h"

#include <QString>

// Reads the settings and sets every folder; the configuration folder also
// becomes the developer log's folder and the installation folder the XML
// schema folder.
void InitFolders();
// Reads the configuration folder again (it changes with the configuration
// the console opens); it also becomes the developer log's folder.
void ReadConfigFolder();
// Sets the configuration folder as ReadConfigFolder sets it from the
// settings (a folder the settings cannot name, for a test).
void SetConfigFolder(const QString& folder);

QString GetConfigPath();     // ends with '/'
QString GetInstallPath();    // as read
QString GetXmlPath();        // <installation>/xml/KORVO_Protocol.dll/
QString GetIniPath();        // <installation>/ini
QString GetStoredDataPath(); // ends with '/'
QString GetEdsLibraryPath(); // <stored data>/Device Library/ETHERNET_IP_EDS/

// The platform's one join of a folder and a file name: exactly one
// separator between them; an empty folder gives the name alone.
inline constexpr auto& JoinFolder = korvo::platform::joinPath;
// The folder with one separator at its end; empty stays empty.
inline constexpr auto& FolderWithSeparator = korvo::platform::folderWithSeparator;

// The installation setting of that id, empty when it cannot be read.
QString ReadSettingsValue(int id);
