#pragma once
// "Rule Master Lst", the listing rule of the configuration's root: the I/O
// data placement, the module's communication with its totals, the channel's
// settings and the TCP/IP settings.

#include "CUserRuleLstTls.h"

class CAppParamGroup;
class CBaseLstFile;

// The running totals of the communication block. The byte totals are
// 32-bit: a full channel passes 65535 bytes.
struct ST_LISTING_TOTALS
{
    double m_dPackets = 0.0;
    qint32 m_nConnections = 0;
    quint32 m_dwOutputBytes = 0;
    quint32 m_dwInputBytes = 0;

    void Add(const ST_LISTING_TOTALS& other);
};

class CUserRuleMasterLst : public CUserRuleLstTls
{
    USER_RULE_CLASS_BODY(CUserRuleMasterLst)
    void WriteNode(CAppParamGroup* node, CBaseLstFile* file) override;

    void WriteCommunication(CAppParamGroup* root, CBaseLstFile* file, ST_LISTING_TOTALS& totals);
    void WriteNodeConnections(CAppParamGroup* node, ST_LISTING_TOTALS& totals, int rackFamily,
                              CBaseLstFile* file);
    // "        name = number" when the node has the key.
    void WriteParamValueLine(CAppParamGroup* node, const QString& key, CBaseLstFile* file);

private:
    void WriteDevice(CAppParamGroup* device, quint32 number, ST_LISTING_TOTALS& totals, CBaseLstFile* file);
    void WriteSummary(const ST_LISTING_TOTALS& totals, CBaseLstFile* file);
    void WriteChannelInformation(CAppParamGroup* channel, CBaseLstFile* file);
};

const CAppDynamic::ST_REGISTRATION& GetRuleMasterLstRegistration();
