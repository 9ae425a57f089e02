#pragma once
// Deleting files of the configuration folder by a name pattern, matched as
// the platform's file search did: '*' and '?' as wildcards, case ignored,
// and a pattern ending in ".*" also matching the name without extension.

#include <QString>

bool MatchesFilePattern(const QString& pattern, const QString& name);

// Deletes every file of the folder that matches; failures are ignored.
void DeleteMatchingFiles(const QString& folder, const QString& pattern);
