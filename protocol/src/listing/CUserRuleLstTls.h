#pragma once
// The common base of the EtherNet/IP listing rules, with the "General"
// section of a node and the helpers that the channel and device parts
// share.

#include "CBaseRuleListing.h"

#include <QString>

class CAppParamGroup;
class CBaseLstFile;

class CUserRuleLstTls : public CBaseRuleListing
{
    USER_RULE_CLASS_BODY(CUserRuleLstTls)
    // NEXILANE NUMBER, EQUIPMENT STATE, TOPIC NAME, COMMENT.
    void WriteGeneralSection(CAppParamGroup* node, CBaseLstFile* file);
};

const CAppDynamic::ST_REGISTRATION& GetRuleLstTlsRegistration();

// The channel's connection file: the configuration folder and
// "EIP Connection board%d channel%d.lst".
QString GetConnectionListingPath();

// The group of the key below the group, or null.
CAppParamGroup* ListingChildGroup(CAppParamGroup* group, const QString& key);
// The first child group whose key matches the pattern, or null.
CAppParamGroup* ListingFirstGroup(CAppParamGroup* group, const QString& pattern);
// The node's text of the key, empty when absent.
QString ListingText(CAppParamGroup* node, const QString& key);
