// Loads of the protocol library's descriptions and the vocabulary of
// registered names.

#include "ProtocolDescriptions.h"

#include "ShippedFiles.h"

#include "CAppDebugLogger.h"
#include "CAppDynamic.h"
#include "CAppParamGroup.h"
#include "CAppResources.h"
#include "CAppStreamXML.h"
#include "KelTestLog.h"

#include <QDir>
#include <QFile>
#include <QTextStream>

namespace korvo::shipped {
namespace {

// Each load goes through CAppStreamXML into a CAppResources made for that call, and the result is
// then queried by key path. loadLink hands the resources and trees over in one LoadedLink, and
// findInLink uses the start of the path to decide which of its members to search. Vocabulary works
// apart from the loads: it merges the classes registered in this process with two text tables read
// through tableLines, so its content is fixed at construction.
const QString kRootKey = QStringLiteral("SYS_ROOT");
const QString kDisplayOptionPrefix = QStringLiteral("DisplayOption:");

// The developer log of the test program is written when the framework
// unloads; a folder that is never made keeps it out of the build folder.
const bool kQuietDeveloperLog = [] {
    CAppDebug::GetLogger()->SetPath(QDir::tempPath() +
                                    QStringLiteral("/korvo-resources-tests-no-log-folder/"));
    return true;
}();

QString pageAliasesPath()
{
    return testDataFolder() + QStringLiteral("/framework-page-aliases.txt");
}

QString protocolFixturePath()
{
    return QStringLiteral(KORVO_SOURCE_DIR "/protocol/src/links/tests/data/registrations.tsv");
}

// Gives null both for a null group and for a path that GetAt does not fill in, so callers need a
// single check.
CAppParam* findBelow(CAppParamGroup* group, const QString& path)
{
    CAppParam* found = nullptr;
    if (group)
        group->GetAt<CAppParam>(path, found);
    return found;
}

} // namespace

QStringList tableLines(const QString& path)
{
    QStringList found;
    QFile file(path);
    // A file that cannot be opened looks the same as an empty table, so a caller that depends on
    // rows has to check for them.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return found;
    QTextStream lines(&file);
    while (!lines.atEnd()) {
        const QString line = lines.readLine();
        if (!line.isEmpty() && !line.startsWith(QLatin1Char('#')))
            found.append(line);
    }
    return found;
}

QString protocolXmlFolder()
{
    return programFolder() + QStringLiteral("/xml/KORVO_Protocol.dll/");
}

QString protocolSourceFolder()
{
    return resourcesFolder() + QStringLiteral("/KORVO_Protocol/xml/");
}

QStringList protocolDescriptionNames()
{
    return {QStringLiteral("Protocol"), QStringLiteral("cfg_tcp"), QStringLiteral("net_tcp"),
            QStringLiteral("lib_tcp"), QStringLiteral("DisplayOption")};
}

DescriptionFolders::DescriptionFolders()
    : KelXmlFolders(protocolXmlFolder(), programFolder() + QLatin1Char('/'))
{
}

LoadedLink::LoadedLink() = default;
// This is also the reverse of the member declaration order. A further tree has to be released
// before the resources too.
LoadedLink::~LoadedLink()
{
    // The trees go before the resources their profiles live in.
    displayOptions.reset();
    root.reset();
    resources.reset();
}
// Moving passes on the pointers without relocating the resources or trees, so references between
// them stay valid.
LoadedLink::LoadedLink(LoadedLink&&) noexcept = default;

LoadedLink loadLink(const QString& name)
{
    LoadedLink link;
    link.resources = std::make_unique<CAppResources>();
    link.resources->Init();
    link.root.reset(CAppStreamXML::Load(name, link.resources.get(), kRootKey));
    if (name == QLatin1String("cfg_tcp"))
        link.displayOptions.reset(
            CAppStreamXML::Load(QStringLiteral("DisplayOption"), link.resources.get(), kRootKey));
    return link;
}

CAppParam* findInLink(LoadedLink& link, const QString& path)
{
    const QString rootPrefix = kRootKey + QLatin1Char('\\');
    // "DisplayOption:SYS_ROOT\A" leaves "SYS_ROOT\A", and cutting the nine characters of
    // "SYS_ROOT\" leaves "A" to look up. The cut is by count, so the rest must begin with that
    // prefix.
    if (path.startsWith(kDisplayOptionPrefix)) {
        const QString rest = path.mid(kDisplayOptionPrefix.size());
        return rest == kRootKey ? link.displayOptions.get()
                                : findBelow(link.displayOptions.get(), rest.mid(rootPrefix.size()));
    }
    if (path == kRootKey)
        return link.root.get();
    if (path.startsWith(rootPrefix))
        return findBelow(link.root.get(), path.mid(rootPrefix.size()));
    return findBelow(link.resources.get(), path);
}

QStringList developerLogLines()
{
    return kelDeveloperLogLines();
}

Vocabulary::Vocabulary()
{
    for (const QString& className : CAppDynamic::GetRegisteredClasses()) {
        m_classes.insert(className.toUpper());
        const QString alias = CAppDynamic::GetAliasByClass(className);
        // An alias equal to the upper-case class name is already covered by m_classes.
        if (alias != className.toUpper())
            m_aliases.insert(alias);
    }
    for (const QString& alias : tableLines(pageAliasesPath()))
        m_aliases.insert(alias.toUpper());
    for (const QString& line : tableLines(protocolFixturePath())) {
        const QStringList fields = line.split(QLatin1Char('\t'));
        if (fields.size() < 2)
            continue;
        // Only rows with at least two fields count. The second field is the class and the optional
        // third its alias.
        ++m_protocolRows;
        m_classes.insert(fields.at(1).toUpper());
        if (fields.size() > 2 && !fields.at(2).isEmpty())
            m_aliases.insert(fields.at(2).toUpper());
    }
}

bool Vocabulary::knows(const QString& name, const QString& prefix) const
{
    // Prefix and name are joined without a separator, so a separating space must be part of the
    // prefix.
    const QString upper = name.toUpper();
    return m_aliases.contains((prefix + name).toUpper()) || m_aliases.contains(upper) ||
           m_classes.contains(upper);
}

bool Vocabulary::isClassName(const QString& name) const
{
    return m_classes.contains(name.toUpper());
}

} // namespace korvo::shipped
