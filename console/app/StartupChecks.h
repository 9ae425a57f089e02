#pragma once
// The checks of the start-up: the developer switch of the command line, the
// single instance, the user's rights and the writable configuration.

#include <QLockFile>
#include <QString>
#include <QStringList>

#include <memory>

// "/DEV" anywhere in the upper-cased arguments (so also "/device").
bool HasDeveloperSwitch(const QStringList& arguments);

// The lock of the one running console, a lock file in the user's runtime
// folder. A console that died leaves a lock that refuses nothing.
class SingleInstanceLock
{
public:
    static constexpr const char* kLockName = "KORVO_CONSOLE.lock";

    // False when another console holds the lock (or it cannot be made).
    bool Acquire(const QString& runtimeFolder);
    void Release();
    bool IsHeld() const { return m_lock && m_lock->isLocked(); }

private:
    std::unique_ptr<QLockFile> m_lock;
};

// The user's rights: administrators, power users (not administrators) and
// everyone else, who may not start the console.
enum class UserRights { Administrator, PowerUser, Refused };

// Groups of the registry store's settings, ';' between names; an empty list
// of administrators lets every user in as administrator.
UserRights CheckUserRights(const QStringList& userGroups, const QStringList& administrators,
                           const QStringList& powerUsers);
// The names of the groups of the running process's user.
QStringList CurrentUserGroups();
// The list of group names in a value of the system key's SYSTEM sub-key.
QStringList RightsGroups(const QString& valueName);

inline constexpr char kAdministratorGroupsValue[] = "AdministratorGroups";
inline constexpr char kPowerUserGroupsValue[] = "PowerUserGroups";

// The full path of the first file of the folder (not its sub-folders) whose
// mode bits deny its owner writing; empty when none or the folder cannot be
// listed.
QString FirstReadOnlyFile(const QString& folder);
