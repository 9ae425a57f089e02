// Resources of a library by number, and the current module.

#include "CResourceModule.h"

#include "CAppIconTable.h"
#include "ConsoleStrings.h"

#include <QFile>

namespace {

// Serves a library's strings from a table function and its menus, toolbars and pictures from a
// folder, and keeps a process-wide pointer to the module in use. The loaders build a path with
// FilePath; scripts then go through ReadText to the parsers, pictures to the widget library.
// CResourceScope swaps the pointer and puts the old one back, so scopes must end in reverse order
// of their creation. A null pointer stands for the console's own module.
const CResourceModule*& CurrentModule()
{
    static const CResourceModule* current = nullptr;
    return current;
}

bool ReadText(const QString& path, QString& text, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(path, file.errorString());
        return false;
    }
    text = QString::fromUtf8(file.readAll());
    return true;
}

} // namespace

QString CResourceModule::FilePath(const QString& name) const
{
    // Without a folder the path stays empty, since "/menu/5" would point at the root of the file
    // system.
    return m_strFolder.isEmpty() ? QString() : m_strFolder + u'/' + name;
}

QString CResourceModule::LoadString(unsigned id) const
{
    const char* text = m_table ? m_table(id) : nullptr;
    return text ? QString::fromUtf8(text) : QString();
}

bool CResourceModule::LoadMenu(unsigned number, MenuResource& menu, QString* error) const
{
    QString text, reason;
    if (!ReadText(FilePath(QStringLiteral("menu/") + QString::number(number)), text, error))
        return false;
    // The parser assigns menu only once the whole script is accepted, so after a failure the
    // caller's menu is unchanged.
    if (ParseMenuScript(text, menu, reason))
        return true;
    if (error)
        *error = QStringLiteral("menu %1, %2").arg(number).arg(reason);
    return false;
}

bool CResourceModule::LoadToolBar(unsigned number, ToolBarResource& toolbar, QString* error) const
{
    QString text, reason;
    if (!ReadText(FilePath(QStringLiteral("toolbar/") + QString::number(number)), text, error))
        return false;
    if (ParseToolBarScript(text, toolbar, reason))
        return true;
    if (error)
        *error = QStringLiteral("toolbar %1, %2").arg(number).arg(reason);
    return false;
}

QImage CResourceModule::LoadBitmap(unsigned number, QSize cell) const
{
    return kel::widgets::LoadEmbeddedImage(FilePath(QStringLiteral("bitmap/") + QString::number(number)),
                                           cell);
}

QImage CResourceModule::LoadIcon(const QString& name) const
{
    // The name becomes part of a path; refusing a slash and ".." keeps the lookup inside "icon/".
    if (name.isEmpty() || name.contains(u'/') || name.contains(QStringLiteral("..")))
        return QImage();
    return kel::widgets::LoadEmbeddedImage(FilePath(QStringLiteral("icon/") + name));
}

QIcon CResourceModule::LoadWindowIcon(unsigned number) const
{
    return kel::widgets::LoadEmbeddedIcon(FilePath(QStringLiteral("icon/") + QString::number(number)));
}

QString CResourceModule::RootOfChainedFolder(const QString& chainedFolder)
{
    if (chainedFolder.isEmpty())
        return QString();
    const qsizetype slash = chainedFolder.lastIndexOf(u'/');
    // ":/lib/html" gives ":/lib"; "html" (no slash, -1) and "/html" (slash at 0) give an empty
    // text.
    return slash > 0 ? chainedFolder.left(slash) : QString();
}

// The console's resources live in this static library; they are registered
// on first use, since nothing else pulls their object file in.
static void InitConsoleResources()
{
    // The macro declares a function where it is used, so it cannot stand inside a namespace; hence
    // this function at file scope.
    Q_INIT_RESOURCE(console);
    Q_INIT_RESOURCE(console_icons);
}

const CResourceModule& CResourceModule::Console()
{
    static const bool registered = (InitConsoleResources(), true);
    (void)registered;
    static const CResourceModule console(&ConsoleStringTable, QStringLiteral(":/KORVO_Console"));
    return console;
}

const CResourceModule& CResourceModule::Current()
{
    const CResourceModule* current = CurrentModule();
    return current ? *current : Console();
}

CResourceScope::CResourceScope(const CResourceModule& module) : m_pPrevious(CurrentModule())
{
    CurrentModule() = &module;
}

CResourceScope::~CResourceScope()
{
    CurrentModule() = m_pPrevious;
}
