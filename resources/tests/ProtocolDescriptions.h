#pragma once
// What the tests of the protocol library's descriptions share: where the
// installed descriptions are, their loads as the links make them (each into
// fresh resources, checked at load), and the vocabulary of registered
// aliases that rule, page and type names must come from.

#include "KelTestXml.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>

class CAppParam;
class CAppParamGroup;
class CAppResources;

namespace korvo::shipped {

// The installed descriptions and the folder of the program's schema.
QString protocolXmlFolder();
QString protocolSourceFolder();
// The description files of the protocol library, without ".xml".
QStringList protocolDescriptionNames();

// Points the loader's XML folder at the installed descriptions and its
// schema folder at the programs' folder for one test.
class DescriptionFolders : public KelXmlFolders
{
public:
    DescriptionFolders();
};

// One link as loaded: its resources and the tree of each description loaded
// into them (the configuration link also holds the display options).
struct LoadedLink
{
    LoadedLink();
    ~LoadedLink();
    LoadedLink(LoadedLink&&) noexcept;
    std::unique_ptr<CAppResources> resources;
    std::unique_ptr<CAppParamGroup> root;
    std::unique_ptr<CAppParamGroup> displayOptions;
};

// Loads the description into fresh resources under the root key; the
// configuration description brings the display options along. A fault
// raises as the loader raises it.
LoadedLink loadLink(const QString& name);

// The parameter at a key path: below the tree root for paths beginning with
// "SYS_ROOT\", in the display options for "DisplayOption:SYS_ROOT\...",
// otherwise in the resources (profiles). Null when absent.
CAppParam* findInLink(LoadedLink& link, const QString& path);

// The lines of a text table that are neither empty nor comments.
QStringList tableLines(const QString& path);

// The developer log lines written so far by the process.
QStringList developerLogLines();

// The registered classes and aliases a description may name: the
// framework's, as registered in this process, and the protocol library's
// registration fixture.
class Vocabulary
{
public:
    Vocabulary();
    // The number of rows of the protocol library's fixture.
    int protocolRows() const { return m_protocolRows; }
    // True when "prefix name" or "name" is a registered alias or class.
    bool knows(const QString& name, const QString& prefix) const;
    bool isClassName(const QString& name) const;

private:
    QSet<QString> m_aliases; // upper case
    QSet<QString> m_classes; // upper case
    int m_protocolRows = 0;
};

} // namespace korvo::shipped
