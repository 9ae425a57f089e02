// The exported entry points of the configuration manager library.

#include "ConfigManagerExports.h"

#include "ConfigSelectDialog.h"

#include "DescCnf.h"
#include "DescCnfKeys.h"
#include "NxSrcWin.h"

#include <array>

namespace {
// Wraps two operations on the active configuration as C functions that return 1 or 0. Both first
// ask the parameter module for a stored path and give up with 0 when it cannot be read. One then
// writes today's date into the description file, the other runs the selection dialog.
constexpr int kIdConfigPath = 4;
constexpr int kIdStoredData = 5;
} // namespace

extern "C" int UpdateConfigDLL()
{
    try {
        NxSrcWin_InitLanguage();
        std::array<char16_t, NxSrcWinValueUnits> folder{};
        // Without an active configuration there is no file to stamp.
        if (!NxSrcWin_GetParam(kIdConfigPath, folder.data(), static_cast<char16_t*>(nullptr)))
            return 0;
        QString file =
            QString::fromUtf16(folder.data()) + QLatin1Char('\\') + QString::fromUtf16(DescCnfFileName);
        DescCnf_Write(file, QString::fromUtf16(DescCnfKeyModif), DescCnf_FormatDate(QDate::currentDate()));
        return 1;
    } catch (...) {
        // No exception may leave through the C interface, so it becomes a 0.
        return 0;
    }
}

extern "C" int DisplaySelectDlgBoxDLL(int developer)
{
    (void)developer;
    try {
        std::array<char16_t, NxSrcWinValueUnits> storedData{};
        // The cast is needed because the template deduces its character type from this argument
        // too.
        if (!NxSrcWin_GetParam(kIdStoredData, storedData.data(), static_cast<char16_t*>(nullptr)))
            return 0;
        ConfigSelectDialog dialog(NxSrcWin_ConfigFolder(QString::fromUtf16(storedData.data())));
        return dialog.exec() == QDialog::Accepted ? 1 : 0;
    } catch (...) {
        return 0;
    }
}
