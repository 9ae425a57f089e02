// Points the process-wide developer log of the test program at a folder that
// is never created, so that its file, written when the library unloads, is
// dropped instead of landing in the build folder (the logger drops a file
// it cannot create).
#include "CAppDebugLogger.h"

#include <QDir>

namespace {
const bool kQuietDeveloperLog = [] {
    CAppDebug::GetLogger()->SetPath(QDir::tempPath() + QStringLiteral("/korvo-kel-tests-no-log-folder/"));
    return true;
}();
} // namespace
