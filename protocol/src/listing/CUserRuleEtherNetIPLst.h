#pragma once
// "Rule EtherNetIP Lst", the listing of an EtherNet/IP device: its product
// data, general and network parameters, every connection with its
// parameters, keying and configuration setting, and its chassis with the
// modules; in expert mode the connections' saved texts are appended to the
// channel's connection file. Every listed connection's SAVE_LST and
// LST_PARAM are empty afterwards.

#include "CUserRuleLstTls.h"

class CAppParam;
class QFile;

class CUserRuleEtherNetIPLst : public CUserRuleLstTls
{
    USER_RULE_CLASS_BODY(CUserRuleEtherNetIPLst)
    void WriteNode(CAppParamGroup* node, CBaseLstFile* file) override;

    void WriteProductHeader(CAppParamGroup* node, CBaseLstFile* file);
    // Level 1 a device, 0 a module.
    void WriteConnections(CAppParamGroup* node, int generic, CBaseLstFile* file, int level);
    void WriteChassis(CAppParamGroup* device, CBaseLstFile* file);
    // 1 when the connection file is open for appending (expert mode only).
    int AppendConnectionFileHeader(CAppParamGroup* node, QFile& connectionFile, int level);
    void AppendSaveLst(CAppParamGroup* connection, QFile& connectionFile);
    void WriteConfigurationSetting(CAppParamGroup* connection, CBaseLstFile* file);
    // Raw lines: 5 blanks (7 with mode 1), then the parameter's line.
    void WriteParamLine(CAppParam* param, CBaseLstFile* file, int mode);
    void WriteParamLineByKey(const QString& key, CAppParamGroup* node, CBaseLstFile* file);
    void WritePathName(CAppParam* path, CBaseLstFile* file);

private:
    void WriteFullConnection(CAppParamGroup* connection, const QString& title, CBaseLstFile* file);
    void WriteGenericConnection(CAppParamGroup* node, CAppParamGroup* connection, const QString& title,
                                CBaseLstFile* file);
    void WriteKeying(CAppParamGroup* connection, CBaseLstFile* file);
};

const CAppDynamic::ST_REGISTRATION& GetRuleEtherNetIPLstRegistration();
