// The folders and variables of FreshUserFolder.

#include "FreshUserFolder.h"

#include <QDir>
#include <QFile>

namespace korvo::test {
namespace {

// The console's test switches: a user's start has none of them.
const char* const kTestSwitches[] = {"KORVO_REGISTRY", "KORVO_CONSOLE_BOX_SCRIPT",
                                     "KORVO_CONSOLE_BOX_RECORD"};

} // namespace

// Creates the folders on disk but leaves this process's variables alone until apply() is called.
// Missing parents are made too, so the order of the list does not matter.
FreshUserFolder::FreshUserFolder()
{
    for (const QString& folder : {home(), configHome(), dataHome(), runtime()})
        QDir().mkpath(folder);
    // The runtime folder is the user's alone, as the platform makes it.
    QFile::setPermissions(runtime(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// Undoes what apply() recorded. An entry without a value means the variable did not exist before,
// so it is unset rather than set to empty text. This runs before m_dir is destroyed, because
// members go after the destructor's body.
FreshUserFolder::~FreshUserFolder()
{
    for (const auto& [name, value] : m_former) {
        if (value)
            qputenv(name.constData(), *value);
        else
            qunsetenv(name.constData());
    }
}

QString FreshUserFolder::root() const
{
    return QString::fromStdString(m_dir.path().string());
}

QString FreshUserFolder::home() const
{
    return root() + QStringLiteral("/home");
}

QString FreshUserFolder::configHome() const
{
    return home() + QStringLiteral("/.config");
}

QString FreshUserFolder::dataHome() const
{
    return home() + QStringLiteral("/.local/share");
}

QString FreshUserFolder::runtime() const
{
    return root() + QStringLiteral("/run");
}

QString FreshUserFolder::registryFile() const
{
    return configHome() + QStringLiteral("/korvo/registry.ini");
}

QString FreshUserFolder::storedData() const
{
    return dataHome() + QStringLiteral("/korvo");
}

// Works on its own copy of base, so neither the caller's object nor this process changes.
// Variables not named here pass through as they were.
QProcessEnvironment FreshUserFolder::environment(QProcessEnvironment base) const
{
    base.insert(QStringLiteral("HOME"), home());
    base.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome());
    base.insert(QStringLiteral("XDG_DATA_HOME"), dataHome());
    base.insert(QStringLiteral("XDG_CACHE_HOME"), home() + QStringLiteral("/.cache"));
    base.insert(QStringLiteral("XDG_STATE_HOME"), home() + QStringLiteral("/.local/state"));
    base.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime());
    for (const char* name : kTestSwitches)
        base.remove(QString::fromLatin1(name));
    return base;
}

void FreshUserFolder::apply()
{
    const QProcessEnvironment wanted = environment();
    const QProcessEnvironment current = QProcessEnvironment::systemEnvironment();
    // The test switches have been removed from wanted, so its keys do not list them; they are
    // appended so that the loop below can unset them.
    QStringList names = wanted.keys();
    for (const char* name : kTestSwitches)
        names.append(QString::fromLatin1(name));
    for (const QString& name : names) {
        const QString value = wanted.value(name);
        // value() gives an empty string both for a missing variable and for one set to nothing, so
        // contains() is compared as well. Variables that already match are neither touched nor
        // recorded.
        if (value == current.value(name) && wanted.contains(name) == current.contains(name))
            continue;
        const QByteArray key = name.toLocal8Bit();
        // Only the first former value is kept. If HOME was /old before the first apply() and a
        // test changes it before a second one, /old is still what the destructor restores.
        if (!m_former.contains(key))
            m_former[key] =
                current.contains(name) ? std::optional(current.value(name).toLocal8Bit()) : std::nullopt;
        if (wanted.contains(name))
            qputenv(key.constData(), value.toLocal8Bit());
        else
            qunsetenv(key.constData());
    }
}

} // namespace korvo::test
