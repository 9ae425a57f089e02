#pragma once
// The resources of one library as the console reads them: its string table
// and its resource folder, one sub-folder per kind: "menu/<n>" and
// "toolbar/<n>" (resource scripts), "bitmap/<n>" and "icon/<name>" (pictures,
// a PNG or an SVG drawing; a bitmap may be a strip of numbered ones); the
// embedded HTML and XML files that the framework reads lie in "html/". One module is current at a time:
// the console's own, or the protocol library's while the console reads what
// that library carries.

#include "ResourceScript.h"

#include <QIcon>
#include <QImage>
#include <QSize>
#include <QString>

#include <utility>

class CResourceModule
{
public:
    using StringTable = const char* (*)(unsigned);

    CResourceModule(StringTable table, QString folder) : m_table(table), m_strFolder(std::move(folder)) {}

    // The text of an id in this module's table; empty when it has none.
    QString LoadString(unsigned id) const;
    // Menu and toolbar resources; false with the reason when missing or bad.
    bool LoadMenu(unsigned number, MenuResource& menu, QString* error = nullptr) const;
    bool LoadToolBar(unsigned number, ToolBarResource& toolbar, QString* error = nullptr) const;
    // An image resource ("bitmap/<number>"); a strip gets one cell of the
    // given size per picture (each picture's own size when none is given).
    // A null image when missing.
    QImage LoadBitmap(unsigned number, QSize cell = QSize()) const;
    // An icon by number or by name ("icon/<name>"); null when missing.
    QImage LoadIcon(const QString& name) const;
    // The icon of a window ("icon/<number>"), at every size it is drawn for;
    // null when missing.
    QIcon LoadWindowIcon(unsigned number) const;

    // The resource folder of a library whose "html" folder is chained into
    // the framework; empty for none.
    static QString RootOfChainedFolder(const QString& chainedFolder);

    StringTable GetStringTable() const { return m_table; }
    const QString& GetFolder() const { return m_strFolder; }

    // The console's own module.
    static const CResourceModule& Console();
    // The module resources are read from now; never null.
    static const CResourceModule& Current();

private:
    friend class CResourceScope;
    QString FilePath(const QString& name) const;

    StringTable m_table;
    QString m_strFolder;
};

// Makes a module current for its lifetime and restores the one before.
class CResourceScope
{
public:
    explicit CResourceScope(const CResourceModule& module);
    ~CResourceScope();
    CResourceScope(const CResourceScope&) = delete;
    CResourceScope& operator=(const CResourceScope&) = delete;

private:
    const CResourceModule* m_pPrevious;
};
