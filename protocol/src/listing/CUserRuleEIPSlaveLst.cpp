/*
 * Lists the module's own nodes through two rules that both start with the node's name and a block
 * of general parameters. The slave rule then adds a block for each assembly group it finds, while
 * the tag rule adds a tag block that mixes fixed text lines with the node's tag name and size.
 * Both write through the CBaseLstFile they are given and rely on its title calls to set the
 * indent.
 */
#include "CUserRuleEIPSlaveLst.h"

#include "CBaseLstFile.h"
#include "ListingTexts.h"

#include "BaseHostMessages.h"

#include "CAppFormat.h"
#include "CAppParamGroup.h"

USER_RULE_DEFINE(CUserRuleEIPSlaveLst, CUserRuleLstTls, u"Rule EIP Slave Lst", GetRuleEIPSlaveLstRegistration)
USER_RULE_DEFINE(CUserRuleClass1Tag, CUserRuleLstTls, u"Rule EIP Target Class1 Tag Lst",
                 GetRuleClass1TagRegistration)

void CUserRuleEIPSlaveLst::WriteNode(CAppParamGroup* node, CBaseLstFile* file)
{
    if (!node || !file)
        RaiseBadPointer("CUserRuleEIPSlaveLst", __LINE__);
    // Written at the indent in force on entry, which is 2 when the walk has just written the
    // node's title.
    file->WriteLine(node->GetName());
    file->WriteParams(node, QStringLiteral("General"),
                      {QStringLiteral("NEXILANE NUMBER"), QStringLiteral("EQUIPMENT STATE"),
                       QStringLiteral("TOPIC NAME"), QStringLiteral("COMMENT"), QStringLiteral("GEN_CONN_ID"),
                       QStringLiteral("OUTPUT_VARIABLE"), QStringLiteral("INPUT_VARIABLE")},
                      QStringLiteral("="));
    // The order here is the order in the listing; an assembly group the node lacks is skipped
    // below.
    QStringList assemblies{QStringLiteral("ASSY_2"), QStringLiteral("ASSY_1"), QStringLiteral("ASSY_0")};
    qint32 heartbeat = 0;
    // The two extra assemblies are listed when the setting is present and not 0; if it is absent,
    // three keys remain.
    if (node->GetValue(QStringLiteral("CONFIGURE_HEARTBEAT"), heartbeat) && heartbeat != 0)
        assemblies << QStringLiteral("ASSY_3") << QStringLiteral("ASSY_4");
    for (const QString& key : assemblies)
        if (CAppParamGroup* assembly = ListingChildGroup(node, key))
            WriteAssembly(assembly, file);
}

void CUserRuleEIPSlaveLst::WriteAssembly(CAppParamGroup* assembly, CBaseLstFile* file)
{
    file->WriteParams(assembly, QStringLiteral("Assembly"),
                      {QStringLiteral("LINK_IO_ASSY_TYPE"), QStringLiteral("LINK_IO_ASSY_INSTANCE"),
                       QStringLiteral("LINK_IO_ASSY_SIZE")},
                      QStringLiteral("="));
}

void CUserRuleClass1Tag::WriteNode(CAppParamGroup* node, CBaseLstFile* file)
{
    if (!node || !file)
        RaiseBadPointer("CUserRuleClass1Tag", __LINE__);
    file->WriteLine(node->GetName());
    file->WriteParams(node, ProtocolString(kListingTagGeneralText),
                      {QStringLiteral("NEXILANE NUMBER"), QStringLiteral("EQUIPMENT STATE"),
                       QStringLiteral("TOPIC NAME"), QStringLiteral("COMMENT"),
                       QStringLiteral("GEN_CONN_ID")},
                      QStringLiteral("="));
    // Leaves the indent at 5, so the plain lines below line up with parameter rows.
    file->WriteTitle(ProtocolString(kListingTagText), 1);
    file->WriteLine(ProtocolString(kListingTagTypeText));
    file->WriteLine(ProtocolString(kListingTagDataTypeText));
    file->WriteLine(ProtocolString(kListingTagAccessText));
    // Unlike rows from WriteParams, the name and size lines are written without a check that the
    // key exists.
    file->WriteLine(KelFormat(QStringLiteral("%s = %s"), ProtocolString(kListingTagNameText),
                              ListingText(node, QStringLiteral("TAG_NAME"))));
    file->WriteLine(KelFormat(QStringLiteral("%s = %s"), ProtocolString(kListingTagSizeText),
                              ListingText(node, QStringLiteral("TAG_SIZE"))));
}
