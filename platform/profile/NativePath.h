#pragma once
// Paths as the programs compose them (Windows style, with backslashes) turned
// into paths of this file system, at the point where a file is opened; and
// the one join of a folder and a file name.

#include <QString>

namespace korvo::platform {

// Every backslash becomes '/'; nothing else changes.
QString toNativePath(const QString& path);

// A folder setting and a file name (or a relative path) as one path, with
// exactly one separator between them whichever of the two brings one; an
// empty folder gives the name alone, an empty name the folder with one
// separator at its end. Every folder of the settings meets its file names
// here: a folder written with or without its closing separator names the
// same files.
QString joinPath(const QString& folder, const QString& name);

// The folder with exactly one separator at its end; empty stays empty.
QString folderWithSeparator(const QString& folder);

// The last component of a path, after its last '\' or '/' (the whole text when
// it has neither).
QString lastPathComponent(const QString& path);

} // namespace korvo::platform
