// The exported entry points of the configuration manager library. Nothing
// is thrown across them.

#include "ConfigManagerExports.h"

#include "BackupWriter.h"
#include "ConfigDialogs.h"

#include "ConfigManagerIds.h"
#include "DescCnf.h"
#include "DescCnfKeys.h"
#include "NxSrcWin.h"

#include <QApplication>

#include <algorithm>
#include <array>

namespace {

// The developer flag the console passes; nothing reads it.
int g_developer = 0;

// The cast gives null both without an application object and with a plain QCoreApplication. The
// exports that open dialogs ask here first, because Qt aborts the process when a widget is made
// without a QApplication.
bool haveWidgets()
{
    return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
}

} // namespace

// Writes today's date as the modification date into the description file of the active
// configuration; 1 only when that was written.
extern "C" int UpdateConfigDLL()
{
    try {
        NxSrcWin_InitLanguage();
        std::array<char16_t, NxSrcWinValueUnits> folder{};
        // Without an active configuration there is no file to stamp.
        if (!NxSrcWin_GetParam(cfgmgr::kParamConfigPath, folder.data(), static_cast<char16_t*>(nullptr)))
            return 0;
        QString file =
            QString::fromUtf16(folder.data()) + QLatin1Char('/') + QString::fromUtf16(DescCnfFileName);
        // A stamp that cannot be written is told by the result.
        return DescCnf_Write(file, QString::fromUtf16(DescCnfKeyModif),
                             DescCnf_FormatDate(QDate::currentDate()))
                   ? 1
                   : 0;
    } catch (...) {
        return 0;
    }
}

extern "C" int DisplaySelectDlgBoxDLL(int developer)
{
    g_developer = developer;
    try {
        // Without widgets the caller gets 0, the same answer as for a dialog that changed nothing.
        return haveWidgets() ? RunSelectionDialog(nullptr) : 0;
    } catch (...) {
        return 0;
    }
}

extern "C" int BackupConfigChoice(const char16_t* archivePath, const char16_t* configName, int* error)
{
    try {
        // Null pointers are answered with an error code before any conversion; error itself may be
        // null.
        if (!archivePath || !configName) {
            if (error)
                *error = cfgmgr::kErrorPathRefused;
            return 0;
        }
        return BackupConfiguration(QString::fromUtf16(archivePath), QString::fromUtf16(configName), error);
    } catch (...) {
        // An exception leaves a code as well, so the caller does not read an unset value after a
        // 0.
        if (error)
            *error = cfgmgr::kErrorCannotOpen;
        return 0;
    }
}

extern "C" int NewConfig(char16_t* nameOut)
{
    try {
        QString name;
        if (!haveWidgets() || RunNewConfig(nullptr, &name) != 1)
            return 0;
        // The caller may pass null; the configuration is then still created and only its name is
        // not returned.
        if (nameOut) {
            // The buffer needs room for kMaxNameUnits + 1 units, as the terminator follows the
            // text: a name of 5 units fills 0 to 4 and puts the zero at 5.
            const qsizetype units = std::min<qsizetype>(name.size(), cfgmgr::kMaxNameUnits);
            std::copy_n(name.utf16(), units, nameOut);
            nameOut[units] = 0;
        }
        return 1;
    } catch (...) {
        return 0;
    }
}

extern "C" int ConfigurationProperties(const char16_t* name, int* error)
{
    try {
        if (name && haveWidgets())
            return RunConfigurationProperties(nullptr, QString::fromUtf16(name), error);
    } catch (...) {
    }
    // A null name, missing widgets and an exception all arrive here and are reported like a
    // cancelled dialog.
    if (error)
        *error = cfgmgr::kErrorCancelled;
    return 0;
}
