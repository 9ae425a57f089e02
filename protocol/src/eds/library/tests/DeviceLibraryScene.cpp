/*
 * Sets up and tears down the world the device library's tests run in, and gives them short ways to
 * read and write it. Construction fixes the paths, registers the rules and lays fresh copies of
 * the shipped files in the library folder. A test then opens the library and looks at its tree,
 * its files or the recorded messages. Files the library should read while loading have to be
 * written before it is opened.
 */
#include "DeviceLibraryScene.h"

#include "CUserRuleLoadEds.h"
#include "EdsLibraryTreeRules.h"

#include "BaseFolders.h"
#include "BaseHostMessages.h"
#include "BaseLibraryServices.h"
#include "CBaseLnkConfig.h"

#include "CAppDynamic.h"
#include "CAppParamGroup.h"
#include "CAppToolsXML.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>

namespace korvo::test {

namespace {

const QString kShippedLibrary = QStringLiteral(KORVO_BIN_DIR "/stored-data/Device Library/ETHERNET_IP_EDS/");

} // namespace

DeviceLibraryScene::DeviceLibraryScene(const QString& storedData)
{
    // The setting goes in before InitFolders runs, because the library path used further down has
    // to follow the folder given.
    if (!storedData.isEmpty()) {
        link.sandbox.setSystemValue(QStringLiteral("StoredDataDirectory"),
                                    registry::RegistryValue::string(storedData));
        InitFolders();
        CAppToolsXML::SetSchemaPath(QStringLiteral(KORVO_BIN_DIR));
    }
    // The shipped descriptions, as the build installs them.
    CAppToolsXML::SetPath(QStringLiteral(KORVO_BIN_DIR "/xml/KORVO_Protocol.dll"));
    CAppDynamic::SetRegisterClass(&CUserRuleInsertNode::m_stRegisterClass);
    CAppDynamic::SetRegisterClass(&CUserRuleLoadEds::m_stRegisterClass);
    CAppDynamic::SetRegisterClass(&CUserRuleExpandLibrary::m_stRegisterClass);
    CAppDynamic::SetRegisterClass(&CUserRuleEDSNodeName::m_stRegisterClass);
    QDir().mkpath(libraryFolder());
    // QFile::copy refuses to overwrite, so the old file is removed first. In a reused folder the
    // shipped names are thus renewed, while other files, such as an edslist.xml, stay.
    for (const QString& name : QDir(kShippedLibrary).entryList(QDir::Files)) {
        QFile::remove(libraryFolder() + name);
        QFile::copy(kShippedLibrary + name, libraryFolder() + name);
    }
    InstallEdsAnalysisHost();
}

DeviceLibraryScene::~DeviceLibraryScene()
{
    // The body runs before the members are destroyed, so the host goes while link and questions
    // still exist.
    RemoveEdsAnalysisHost();
}

bool DeviceLibraryScene::openLibrary()
{
    return link.open(link.library(), link.libraryTree, 0, QStringLiteral("lib_tcp"));
}

QString DeviceLibraryScene::libraryFolder() const
{
    return GetEdsLibraryPath();
}

void DeviceLibraryScene::writeLibraryFile(const QString& name, const std::string& bytes) const
{
    writeFileText(libraryFile(name).toStdString(), bytes);
}

std::string DeviceLibraryScene::readLibraryFile(const QString& name) const
{
    return readFileText(libraryFile(name).toStdString());
}

CAppParamGroup* DeviceLibraryScene::libraryRoot() const
{
    return link.library()->GetRootGroup();
}

QList<CAppParamGroup*> DeviceLibraryScene::profiles() const
{
    QList<CAppParamGroup*> found;
    CAppParamGroup* files = nullptr;
    // A missing root, a missing EDS_GROUP and a null group give an empty list.
    if (!libraryRoot() || !libraryRoot()->GetAt<CAppParamGroup>(QStringLiteral("EDS_GROUP"), files) || !files)
        return found;
    CAppKeyPosition position = files->GetStartPosition();
    // GetNextPtr moves the position on; children that are not groups are skipped. The pointers
    // stay the tree's property.
    while (position) {
        CAppParam* child = files->GetNextPtr(position);
        if (child && child->GetGroup())
            found.append(child->GetGroup());
    }
    return found;
}

QStringList DeviceLibraryScene::errors() const
{
    QStringList found;
    // Messages and levels run in parallel, and level 0 marks an error: levels 0, 2, 0 give the
    // first and third message. Clear both lists together.
    for (qsizetype i = 0; i < link.sink.messages.size(); ++i) {
        if (link.sink.levels.at(i) == 0)
            found.append(link.sink.messages.at(i));
    }
    return found;
}

std::string EdsText(unsigned vendor, unsigned type, unsigned code, unsigned major, unsigned minor,
                    const std::string& revision, const std::string& name)
{
    // Numbers are written in decimal and the name unescaped between quotes, so 12 gives "ProdType
    // = 12;".
    return "[File]\r\n"
           "  DescText = \"Test device\";\r\n"
           "  CreateDate = 01-01-2020;\r\n"
           "  CreateTime = 12:00:00;\r\n"
           "  ModDate = 01-01-2020;\r\n"
           "  ModTime = 12:00:00;\r\n"
           "  Revision = " +
           revision +
           ";\r\n"
           "[Device]\r\n"
           "  VendCode = " +
           std::to_string(vendor) +
           ";\r\n"
           "  VendName = \"Maker\";\r\n"
           "  ProdType = " +
           std::to_string(type) +
           ";\r\n"
           "  ProdTypeStr = \"\";\r\n"
           "  ProdCode = " +
           std::to_string(code) +
           ";\r\n"
           "  MajRev = " +
           std::to_string(major) +
           ";\r\n"
           "  MinRev = " +
           std::to_string(minor) +
           ";\r\n"
           "  ProdName = \"" +
           name +
           "\";\r\n"
           "  Catalog = \"CAT-1\";\r\n"
           "[Device Classification]\r\n"
           "  Class1 = EtherNetIP;\r\n";
}

} // namespace korvo::test
