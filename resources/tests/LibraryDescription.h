#pragma once
// What the tests of the device library's files share: the library link as
// loaded from lib_tcp.xml, its keyword tables and limit groups read back,
// the seed of the device library folder, and the rules by which the
// connection code judges an EDS connection's words against the limits.

#include "EdsEntries.h"
#include "ProtocolDescriptions.h"

#include <QString>
#include <QStringList>

#include <map>
#include <optional>

class CAppParamGroup;

namespace korvo::shipped {

// The device library folder of the seed: as shipped and as installed.
QString librarySourceFolder();
QString libraryInstalledFolder();
// The files of the seed, with the exact case of their names.
QStringList librarySeedNames();
QStringList genericEdsNames();

struct Keyword
{
    qint32 type = -1;
    QString name;
};
// A keyword table of the loaded library root by key (exact spelling).
std::map<QString, Keyword> keywordTable(LoadedLink& library, const QString& table);

// The library link loaded from the installed description, with the
// description folders pointed at it while it lives.
class LibraryLink
{
public:
    LibraryLink();
    LoadedLink& link() { return m_link; }
    CAppParamGroup* root() { return m_link.root.get(); }
    CAppParamGroup* group(const QString& path);

private:
    DescriptionFolders m_folders;
    LoadedLink m_link;
};

// The connection-word rules against the two limit groups.
class ConnectionJudge
{
public:
    ConnectionJudge(CAppParamGroup* triggerAndTransport, CAppParamGroup* connectionParameters);
    // Whether an entry with these two words would be offered.
    bool allows(quint32 triggerAndTransport, quint32 connectionParameters) const;

private:
    bool bitAllowed(CAppParamGroup* limits, int bit) const;
    bool anyAllowed(CAppParamGroup* limits, int first, int last, quint32 word) const;
    bool fieldAllowed(int first, int last, quint32 word) const;

    CAppParamGroup* m_transport;
    CAppParamGroup* m_parameters;
};

// An EDS number as the files write them (decimal, 0x hexadecimal), or
// nothing.
std::optional<quint32> edsNumber(const QString& text);

} // namespace korvo::shipped
