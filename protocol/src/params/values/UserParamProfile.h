#pragma once
// The class profile that every EDS parameter class creates when the library
// registers it: the profile under the class name, the editor link the
// framework opens for it, the icon entry named with the alias and the three
// icons of a value (plain, read-only, expert).

#include <QString>

class CAppResources;

// A profile or entry that cannot be made raises "Bad pointer" with the
// source and line given.
void CreateEdsParamProfile(CAppResources* resources, const QString& className, const QString& linkName,
                           const QString& alias, const char* source, unsigned line);
