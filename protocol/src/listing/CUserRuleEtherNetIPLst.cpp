/*
 * Lists one EtherNet/IP device: product header, general and network parameters, its connections,
 * and then the modules of its chassis with their own connections. Devices and chassis modules
 * share WriteConnections, told apart by a level that selects the heading for a second file. In
 * expert mode the saved text of each connection is appended to that second file as the listing
 * goes on. Listing changes the nodes: SAVE_LST and LST_PARAM are emptied once they have been
 * handled. Many lines go out through WriteRaw and carry their own blanks and line ends,
 * independent of the indent that the titles set.
 */
#include "CUserRuleEtherNetIPLst.h"

#include "CBaseLstFile.h"
#include "ListingTexts.h"

#include "BaseDiagServices.h"
#include "BaseGlobalEntry.h"
#include "BaseHostMessages.h"
#include "UserDeviceQueries.h"
#include "UserParamListingLine.h"
#include "UserServices.h"

#include "CAppDynamic.h"
#include "CAppFormat.h"
#include "CAppParamGroup.h"

#include "TextCodec.h"

#include <QFile>
#include <QList>

USER_RULE_DEFINE(CUserRuleEtherNetIPLst, CUserRuleLstTls, u"Rule EtherNetIP Lst",
                 GetRuleEtherNetIPLstRegistration)

namespace {

// For this connection type only the identifier is listed; the placement table likewise gives it no
// room.
constexpr int kListingRackModuleConnection = 63;
constexpr int kListingArrayClassIndex = 6;
const QString kGenericEdsFile = QStringLiteral("qxgeneric.eds");
const QString kKeyingKey = QStringLiteral("KEYING");

// The order of the keys is the order of the lines; absent and hidden parameters are dropped by
// ShownParam.
const QStringList& FullConnectionKeys()
{
    static const QStringList keys{
        QStringLiteral("GEN_CONN_ID"),
        QStringLiteral("GEN_RPI"),
        QStringLiteral("GEN_TIMEOUT_MULT"),
        QStringLiteral("GEN_SYMBOL"),
        QStringLiteral("GEN_INPUT"),
        QStringLiteral("GEN_INPUT_SIZE"),
        QStringLiteral("GEN_INPUT_MODE"),
        QStringLiteral("GEN_INPUT_TYPE"),
        QStringLiteral("GEN_INPUT_PRIORITY"),
        QStringLiteral("GEN_INPUT_TRIGGER"),
        QStringLiteral("GEN_INPUT_TRANS_INHIBIT"),
        QStringLiteral("GEN_PROD_INHIBIT_ACT"),
        QStringLiteral("GEN_PROD_INHIBIT_TIME"),
        QStringLiteral("GEN_INPUT_TRANSFERT"),
        QStringLiteral("GEN_INPUT_RPI"),
        QStringLiteral("GEN_OUTPUT"),
        QStringLiteral("GEN_OUTPUT_SIZE"),
        QStringLiteral("GEN_OUTPUT_MODE"),
        QStringLiteral("GEN_OUTPUT_TYPE"),
        QStringLiteral("GEN_OUTPUT_PRIORITY"),
        QStringLiteral("GEN_OUTPUT_MULTICAST"),
        QStringLiteral("GEN_OUTPUT_TRANSFERT"),
        QStringLiteral("GEN_OUTPUT_RPI"),
    };
    return keys;
}

// The output and configuration keys are left out because WriteGenericConnection writes them
// itself, in between the saved parameters.
const QStringList& GenericConnectionKeys()
{
    static const QStringList keys{QStringLiteral("GEN_CONN_ID"),      QStringLiteral("GEN_RPI"),
                                  QStringLiteral("GEN_TIMEOUT_MULT"), QStringLiteral("GEN_INPUT"),
                                  QStringLiteral("GEN_INPUT_SIZE"),   QStringLiteral("GEN_INPUT_RPI")};
    return keys;
}

const QStringList& KeyingKeys()
{
    static const QStringList keys{
        kKeyingKey,
        QStringLiteral("KEYING_CUSTOM"),
        QStringLiteral("KEYING_MINOR_VERSION"),
        QStringLiteral("KEYING_MAJOR_VERSION"),
        QStringLiteral("KEYING_PRODUCT_CODE"),
        QStringLiteral("KEYING_PRODUCT_TYPE"),
        QStringLiteral("KEYING_VENDOR"),
        QStringLiteral("GENERIC_KEYING\\VENDCODE"),
        QStringLiteral("GENERIC_KEYING\\PRODTYPE"),
        QStringLiteral("GENERIC_KEYING\\PRODCODE"),
        QStringLiteral("GENERIC_KEYING\\MAJREV"),
        QStringLiteral("GENERIC_KEYING\\MINREV"),
    };
    return keys;
}

// The parameter of the key, when present and not hidden.
CAppParam* ShownParam(CAppParamGroup* group, const QString& key)
{
    CAppParam* param = nullptr;
    if (!group || !group->GetAt<CAppParam>(key, param) || !param ||
        param->IsFlagsEnable(CAppParam::FLAG_HIDDEN))
        return nullptr;
    return param;
}

// Empties the text of the key, when the connection has it.
void EmptyText(CAppParamGroup* connection, const QString& key)
{
    // Looks the key up first, so that SetValue is called only for a parameter the connection
    // really has.
    CAppParam* param = nullptr;
    if (connection->GetAt<CAppParam>(key, param) && param)
        connection->SetValue(key, QString());
}

void AppendText(QFile& file, const QString& text)
{
    const std::string bytes = korvo::textcodec::utf16LittleEndian(text.toStdU16String());
    // The file is opened for reading and writing, which starts at position 0; without the seek the
    // new text would overwrite the oldest.
    file.seek(file.size());
    file.write(bytes.data(), static_cast<qint64>(bytes.size()));
}

QString Dashes(int count)
{
    return QString(count, u'-');
}

} // namespace

void CUserRuleEtherNetIPLst::WriteNode(CAppParamGroup* node, CBaseLstFile* file)
{
    if (!node || !file)
        RaiseBadPointer("CUserRuleEtherNetIPLst", __LINE__);
    WriteProductHeader(node, file);
    WriteGeneralSection(node, file);
    file->WriteParams(node, QStringLiteral("Network"), {QStringLiteral("NET_IPADDR")}, QStringLiteral("="));
    // The case of the file name does not matter: "QXGENERIC.EDS" also selects the generic layout.
    const int generic =
        ListingText(node, QStringLiteral("INF_FILE_NAME")).compare(kGenericEdsFile, Qt::CaseInsensitive) == 0
            ? 1
            : 0;
    WriteConnections(node, generic, file, 1);
    WriteChassis(node, file);
}

void CUserRuleEtherNetIPLst::WriteProductHeader(CAppParamGroup* node, CBaseLstFile* file)
{
    // WriteRaw adds neither indent nor line end, so both are part of the text.
    file->WriteRaw(KelFormat(QStringLiteral("     %s = %s\r\n"), ProtocolString(kListingProductNameText),
                             node->GetName()));
    WriteParamLineByKey(QStringLiteral("INF_CATALOG"), node, file);
    WriteParamLineByKey(QStringLiteral("INF_FILE_NAME"), node, file);
}

// WriteNode passes level 1 for the device itself and WriteChassis passes 0 for a module. Without a
// display group nothing is written, not even the heading in the second file.
void CUserRuleEtherNetIPLst::WriteConnections(CAppParamGroup* node, int generic, CBaseLstFile* file,
                                              int level)
{
    CAppParamGroup* displayed = ListingChildGroup(node, QStringLiteral("DISPLAYGRP_CONN"));
    if (!displayed)
        return;
    // Naming the file does not open it; AppendConnectionFileHeader does that, and its result says
    // whether there is a file to append to and to close.
    QFile connectionFile(GetConnectionListingPath());
    const int appending = AppendConnectionFileHeader(node, connectionFile, level);
    for (CAppKeyPosition position = displayed->GetStartPosition(); position;) {
        CAppParam* child = displayed->GetNextPtr(QStringLiteral("DISPLAY_CONN*"), position);
        CAppParamGroup* connection = child ? child->GetGroup() : nullptr;
        // A child without a group is passed over, and the position alone ends the loop.
        if (!connection)
            continue;
        // The saved text must be appended before it is emptied below. The emptying happens even
        // when nothing is appended, so the text is gone for a later listing unless it is set
        // again.
        if (appending)
            AppendSaveLst(connection, connectionFile);
        EmptyText(connection, QStringLiteral("SAVE_LST"));
        const QString title = ProtocolString(kListingConnectionTitleText) + connection->GetName();
        if (generic)
            WriteGenericConnection(node, connection, title, file);
        else
            WriteFullConnection(connection, title, file);
        WriteConfigurationSetting(connection, file);
        WriteKeying(connection, file);
        CAppParam* path = nullptr;
        // Other kinds of path parameter are left out; for this one it is the parameter's name that
        // is written, not its data.
        if (connection->GetAt<CAppParam>(QStringLiteral("DISPLAY_PATH"), path) && path &&
            CAppDynamic::GetClassIndex(path) == kListingArrayClassIndex)
            WritePathName(path, file);
    }
    if (appending)
        connectionFile.close();
}

void CUserRuleEtherNetIPLst::WriteFullConnection(CAppParamGroup* connection, const QString& title,
                                                 CBaseLstFile* file)
{
    // Written raw instead of by WriteTitle, so the indent stays as it was and no colon follows the
    // title.
    file->WriteRaw(QStringLiteral("\r\n  >> "));
    file->WriteRaw(title + QStringLiteral("\r\n"));
    if (GetConnType(connection) == kListingRackModuleConnection) {
        CAppParam* identifier = nullptr;
        // Uses GetAt rather than ShownParam, so a hidden identifier is listed here too.
        if (connection->GetAt<CAppParam>(QStringLiteral("GEN_CONN_ID"), identifier) && identifier)
            WriteParamLine(identifier, file, 0);
        return;
    }
    for (const QString& key : FullConnectionKeys())
        if (CAppParam* param = ShownParam(connection, key))
            WriteParamLine(param, file, 0);
}

void CUserRuleEtherNetIPLst::WriteGenericConnection(CAppParamGroup* node, CAppParamGroup* connection,
                                                    const QString& title, CBaseLstFile* file)
{
    // Writes a level-1 title, which leaves the indent at 5. Hidden parameters are dropped by
    // WriteParamRow.
    file->WriteParams(connection, title, GenericConnectionKeys(), QStringLiteral("="));
    // May be null; WriteParamLineByKey then writes nothing, and the lines from the connection
    // still appear in their order.
    CAppParamGroup* saved = ListingChildGroup(node, QStringLiteral("ParamsSaved"));
    WriteParamLineByKey(QStringLiteral("Param3"), saved, file);
    WriteParamLineByKey(QStringLiteral("GEN_OUTPUT"), connection, file);
    WriteParamLineByKey(QStringLiteral("GEN_OUTPUT_SIZE"), connection, file);
    WriteParamLineByKey(QStringLiteral("GEN_OUTPUT_RPI"), connection, file);
    WriteParamLineByKey(QStringLiteral("Param2"), saved, file);
    WriteParamLineByKey(QStringLiteral("GEN_CONFIGURATION"), connection, file);
    WriteParamLineByKey(QStringLiteral("Param1"), saved, file);
}

void CUserRuleEtherNetIPLst::WriteKeying(CAppParamGroup* connection, CBaseLstFile* file)
{
    // The first key is passed on with mode 0 and the others with mode 1; AppendParamListingLine
    // decides what that means for the line.
    for (const QString& key : KeyingKeys())
        if (CAppParam* param = ShownParam(connection, key))
            WriteParamLine(param, file, key == kKeyingKey ? 0 : 1);
}

void CUserRuleEtherNetIPLst::WriteChassis(CAppParamGroup* device, CBaseLstFile* file)
{
    // Only the first matching chassis group is listed.
    CAppParamGroup* chassis = ListingFirstGroup(device, QStringLiteral("GRP_CHASSISMODULE*"));
    if (!chassis)
        return;
    // WriteLine puts the indent before the first line end only, so the lines inside the text bring
    // their own two blanks.
    file->WriteLine(QStringLiteral("\r\n  Chassis\r\n  ") + Dashes(65) + QStringLiteral("\r\n"));
    WriteProductHeader(chassis, file);
    QList<CAppParamGroup*> modules;
    BuildSlotModuleArray(modules, chassis);
    for (CAppParamGroup* module : modules) {
        // An empty slot gets no heading, whereas a module without a file name gets its slot
        // heading and nothing more.
        if (!module)
            continue;
        QString slot;
        FormatModuleDisplayName(slot, module);
        file->WriteLine(KelFormat(QStringLiteral("\r\n     Slot %s\r\n"), slot) + QStringLiteral("  ") +
                        Dashes(65));
        if (ListingText(module, QStringLiteral("INF_FILE_NAME")).isEmpty())
            continue;
        WriteProductHeader(module, file);
        // Modules are listed in the full layout whatever their file name, as the generic flag is
        // fixed at 0.
        WriteConnections(module, 0, file, 0);
    }
}

// Returns 1 only with the file open, and the caller must then close it. Outside expert mode the
// file is not touched.
int CUserRuleEtherNetIPLst::AppendConnectionFileHeader(CAppParamGroup* node, QFile& connectionFile, int level)
{
    if (IsExpertMode() != 1)
        return 0;
    QString text;
    if (level == 1) {
        quint32 number = 0;
        // Without a number the heading stays empty, but the file is still opened and the
        // connections' texts are appended.
        if (node->GetValue(QStringLiteral("NEXILANE NUMBER"), number))
            text = QStringLiteral("\r\n") + Dashes(34) + QStringLiteral("\r\n") + Dashes(34) +
                   QStringLiteral("\r\n") +
                   KelFormat(QStringLiteral("Equipment number %d %s\r\n"), number, node->GetName());
    } else {
        QString slot;
        FormatModuleDisplayName(slot, node);
        text = QStringLiteral("\r\n") + Dashes(34) + QStringLiteral("\r\n") +
               KelFormat(QStringLiteral("  Module %s\r\n"), slot);
    }
    // ReadWrite creates a missing file and keeps the content of an existing one. If opening fails,
    // the main listing goes on without the second file.
    if (!connectionFile.open(QIODevice::ReadWrite))
        return 0;
    AppendText(connectionFile, text);
    return 1;
}

void CUserRuleEtherNetIPLst::AppendSaveLst(CAppParamGroup* connection, QFile& connectionFile)
{
    if (IsExpertMode() != 1)
        return;
    QString text;
    // A connection without the key adds nothing to the file.
    if (connection->GetValue(QStringLiteral("SAVE_LST"), text))
        AppendText(connectionFile, text);
}

void CUserRuleEtherNetIPLst::WriteConfigurationSetting(CAppParamGroup* connection, CBaseLstFile* file)
{
    // Read before the emptying below, which runs in either case, so the setting appears once per
    // value stored in the connection.
    const QString setting = ListingText(connection, QStringLiteral("LST_PARAM"));
    if (!setting.isEmpty()) {
        file->WriteRaw(ProtocolString(kListingConfigurationSettingText));
        file->WriteRaw(setting);
    }
    EmptyText(connection, QStringLiteral("LST_PARAM"));
}

void CUserRuleEtherNetIPLst::WriteParamLine(CAppParam* param, CBaseLstFile* file, int mode)
{
    QString text = QStringLiteral("     ");
    // When the helper reports no line, the prepared blanks are dropped as well, so no stray blanks
    // reach the file.
    if (AppendParamListingLine(param, text, mode, GetResources()))
        file->WriteRaw(text);
}

void CUserRuleEtherNetIPLst::WriteParamLineByKey(const QString& key, CAppParamGroup* node, CBaseLstFile* file)
{
    CAppParam* param = nullptr;
    // Null groups are accepted, which lets callers pass an optional group unchecked. Hidden
    // parameters are not filtered here, unlike in ShownParam.
    if (!node || !node->GetAt<CAppParam>(key, param) || !param)
        return;
    QString text = QStringLiteral("   ");
    if (AppendParamListingLine(param, text, 1, GetResources()))
        file->WriteRaw(text);
}

void CUserRuleEtherNetIPLst::WritePathName(CAppParam* path, CBaseLstFile* file)
{
    // WriteLine adds a second line end, which leaves an empty line after the path.
    file->WriteLine(path->GetName() + QStringLiteral("\r\n"));
}
