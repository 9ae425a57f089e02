// Scripts for the configuration manager's scripted host.

#include "ConfigManagerScript.h"

#include "RoadConsole.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace korvo::road {
namespace {

constexpr char kScriptVariable[] = "KORVO_CONFIGMANAGER_SCRIPT";
constexpr char kRecordVariable[] = "KORVO_CONFIGMANAGER_RECORD";

// Made on first use and shared by all scripts until the program ends, so a file that one script
// saved can be opened by a later one.
QTemporaryDir& Folder()
{
    static QTemporaryDir folder;
    return folder;
}

} // namespace

ConfigManagerScript::ConfigManagerScript(const QStringList& lines)
{
    // Counts up for each object and never back, which keeps the file names from being used twice
    // in a run.
    static int scripts = 0;
    ++scripts;
    m_script = File(QStringLiteral("script-%1.txt").arg(scripts));
    m_record = File(QStringLiteral("asked-%1.txt").arg(scripts));
    QFile script(m_script);
    if (script.open(QIODevice::WriteOnly))
        script.write(lines.join(u'\n').toUtf8() + '\n');
    qputenv(kScriptVariable, QFile::encodeName(m_script));
    qputenv(kRecordVariable, QFile::encodeName(m_record));
}

// Clears the variables without restoring earlier values, so two scripts must not live at the same
// time.
ConfigManagerScript::~ConfigManagerScript()
{
    qunsetenv(kScriptVariable);
    qunsetenv(kRecordVariable);
}

QStringList ConfigManagerScript::Asked() const
{
    return QString::fromUtf8(FileBytes(m_record)).split(u'\n', Qt::SkipEmptyParts);
}

QString ConfigManagerScript::File(const QString& name)
{
    return QDir(Folder().path()).filePath(name);
}

} // namespace korvo::road
