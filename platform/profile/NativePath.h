#pragma once
// Paths as the programs compose them (Windows style, with backslashes) turned
// into paths of this file system, at the point where a file is opened.

#include <QString>

namespace korvo::platform {

// Every backslash becomes '/'; nothing else changes.
QString toNativePath(const QString& path);

// The last component of a path, after its last '\' or '/' (the whole text when
// it has neither).
QString lastPathComponent(const QString& path);

} // namespace korvo::platform
