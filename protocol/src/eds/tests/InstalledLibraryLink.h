#pragma once
// The device library link as the program opens it, for the benchmarks: the
// installed lib_tcp.xml read by the description loader into the link's own
// resources and root, so that what the analysis and the EDS model read of
// the library (its keyword tables, connection limits, templates and the
// profiles of the parameters they make) is what the program reads. The
// library folder itself is not loaded.

#include "BaseDllRules.h"
#include "CBaseLnkConfig.h"

#include "CAppException.h"
#include "CAppParamGroup.h"
#include "CAppResources.h"
#include "CAppStreamXML.h"
#include "CAppToolsXML.h"

#include <QStringList>

namespace eds::test {

class InstalledLibraryLink
{
public:
    InstalledLibraryLink()
    {
        const QString formerPath = CAppToolsXML::GetPath();
        const QString formerSchemaPath = CAppToolsXML::GetSchemaPath();
        CAppToolsXML::SetPath(QStringLiteral(KORVO_BIN_DIR "/xml/KORVO_Protocol.dll/"));
        CAppToolsXML::SetSchemaPath(QStringLiteral(KORVO_BIN_DIR "/"));
        CreateLinkObject(0);
        CBaseLnkConfig* link = GetEquipListLink();
        link->SetResources(new CAppResources);
        try {
            link->SetRootGroup(CAppStreamXML::Load(QStringLiteral("lib_tcp"), link->GetResources(),
                                                   QStringLiteral("SYS_ROOT")));
        } catch (const CAppException& error) {
            m_error = error.GetMessageW();
        }
        CAppToolsXML::SetPath(formerPath);
        CAppToolsXML::SetSchemaPath(formerSchemaPath);
    }
    ~InstalledLibraryLink() { DestroyLinkObject(0); }
    InstalledLibraryLink(const InstalledLibraryLink&) = delete;
    InstalledLibraryLink& operator=(const InstalledLibraryLink&) = delete;

    // The loaded root, or null (the loader's fault is in the error).
    CAppParamGroup* root() const { return GetEquipListLink()->GetRootGroup(); }
    const QString& error() const { return m_error; }

    // The messages that say the library lacks what was asked of it: where a
    // benchmark sends them it measures those messages, not the program.
    static QStringList faults(const QStringList& messages)
    {
        return messages.filter(QStringLiteral("lib_tcp.xml"));
    }

private:
    QString m_error;
};

} // namespace eds::test
