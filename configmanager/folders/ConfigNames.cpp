// Name checks and their messages.

#include "ConfigNames.h"

#include "ConfigManagerHost.h"

#include "ConfigManagerIds.h"
#include "ConfigManagerStrings.h"

#include <algorithm>

namespace {

// Decides whether a text can serve as a configuration name, and shows the message when it cannot.
// CheckDialogName and CheckConfigName accept the same names; the first names the offending
// character, the second gives one general message on top of the silent IsPlainConfigName.
const QString kForbidden = QStringLiteral("*/:<>?\\|\"");

} // namespace

bool CheckForbiddenChars(const QString& label, const QString& name)
{
    for (QChar unit : name) {
        if (kForbidden.contains(unit)) {
            AppMessageBox(ConfigManagerFormat(cfgmgr::kMsgForbiddenChar, {label, QString(unit)}));
            return false;
        }
    }
    return true;
}

bool IsReservedName(const QString& name)
{
    // Appended to a folder path, an empty name or "." would mean that folder itself and ".." its
    // parent.
    return name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..");
}

bool IsPlainConfigName(const QString& name)
{
    return !IsReservedName(name) &&
           std::none_of(name.begin(), name.end(), [](QChar unit) { return kForbidden.contains(unit); });
}

bool CheckConfigName(const QString& name)
{
    if (!IsPlainConfigName(name)) {
        AppMessageBox(ConfigManagerFormat(cfgmgr::kMsgInvalidName, {name}));
        return false;
    }
    return true;
}

bool CheckDialogName(const QString& name)
{
    if (!CheckForbiddenChars(ConfigManagerString(cfgmgr::kLabelConfigName), name))
        return false;
    if (IsReservedName(name)) {
        AppMessageBox(ConfigManagerFormat(cfgmgr::kMsgInvalidName, {name}));
        return false;
    }
    return true;
}

QString FindNameIgnoringCase(const QStringList& names, const QString& name)
{
    const QString upper = name.toUpper();
    for (const QString& candidate : names) {
        // Returns the spelling from the list, so "line1" finds "Line1"; an empty string means no
        // match.
        if (candidate.toUpper() == upper)
            return candidate;
    }
    return QString();
}
