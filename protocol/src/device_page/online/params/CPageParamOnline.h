#pragma once
// The "Online Parameters" page (dialog 20144) of a device's and of a
// chassis module's sheet: the node's EDS parameters that have a CIP path,
// edited through their editor pages, reset to their EDS defaults, and
// synchronised with the live device: each is read with
// Get_Attribute_Single, compared with the configuration's value, and on
// the user's choice the configuration's values are written with
// Set_Attribute_Single or the device's taken. A module's requests go to
// its device's address through an Unconnected Send to its slot.

#include "CHelpPage.h"

#include "CAppVariant.h"

#include <QByteArray>
#include <QList>
#include <QString>

class CAppParam;
class CAppParamGroup;
class CAppResources;
class CMFCCtrlList;

class CPageParamOnline : public CHelpPage
{
public:
    static constexpr unsigned kDialogId = 20144;
    static constexpr unsigned kDescriptionId = 13515;
    static constexpr unsigned kEdsValuesId = 11122;
    static constexpr unsigned kSynchronizeId = 11129;
    static constexpr unsigned kListId = 13605;

    // Descriptor bits the page reads.
    static constexpr quint16 kNotListed = 0x0800;
    static constexpr quint16 kSaveNeeded = 0x1000;
    static constexpr quint16 kApplyNeeded = 0x2000;
    static constexpr quint16 kWriteOnly = 0x4000;

    // CIP services and the request's room.
    static constexpr quint8 kGetAttributeSingle = 0x0E;
    static constexpr quint8 kSetAttributeSingle = 0x10;
    static constexpr int kRequestDataRoom = 500;
    static constexpr int kReplyRoom = 530;
    static constexpr quint32 kTimeoutMs = 5000;
    static constexpr int kPauseAfterWriteMs = 200;

    // Online status of a synchronised parameter.
    enum OnlineStatus : quint8 { kNotRead = 0, kRead = 1, kWriteOnlyEntry = 2 };

    CPageParamOnline(CAppParam* node, CAppResources* resources);
    ~CPageParamOnline() override;

    int OnInitDialog() override;
    int OnSetActive() override;
    int OnKillActive() override;

    void OnButtonGetEdsValues();
    void OnButtonSynchronize();
    // A row's property sheet closed with OK.
    int OnParamEdited(CAppParam* param, int row);

    // The parameters shown, in list order.
    const QList<CAppParam*>& GetParams() const { return m_Params; }
    CAppParamGroup* GetDeviceParam() const { return m_pDevice; }
    int IsDeviceNode() const { return m_bIsDevice; }

    // One explicit request for the parameter: 1 when the device answered
    // with success (the reply data and its size given back), else 0 after
    // the failure went to the host output.
    int SendParamRequest(const QString& pathText, quint32 ip, CAppParam* param, unsigned actionTextId,
                         quint8 service, quint16& replySize, quint8* reply, quint16 dataSize,
                         const quint8* requestData);
    // Set_Attribute_Single of the value (or of the bytes of a path), then
    // the pause after a write; 1 on success.
    int WriteParamValue(quint32 ip, const QString& pathText, const CAppVariant& value,
                        const QByteArray& bytes, int isPath, CAppParam* param);

    // The request path of the path text (two hexadecimal digits a byte,
    // blanks between): the class, instance and attribute segments with the
    // pad bytes their 16- and 32-bit forms take, or the text's bytes as they
    // stand when a segment is not one of those. The answer is the size in
    // 16-bit words; 0 (the path empty) when the text holds no byte, a
    // segment lacks its value bytes or the path passes 255 words.
    static quint8 ParseCipPathText(const QByteArray& text, QByteArray& path);
    // Value to request data: the bytes Set_Attribute_Single sends for the
    // parameter's value; false (nothing built) when its type has no layout
    // here or the value does not fit the request.
    static bool EncodeParamValue(CAppParam* param, const CAppVariant& value, QByteArray& data);
    // Reply to device value: false when the tool value's type has no
    // reading here. A string reply is read up to its terminating zero, at
    // most its length field, within the reply.
    static bool DecodeDeviceValue(CAppParam* param, const CAppVariant& toolValue, const quint8* reply,
                                  quint16 replySize, CAppVariant& deviceValue, QByteArray& deviceBytes);
    // The comparison rule: true when the device's value differs from the
    // configuration's.
    static bool IsValueDifferent(CAppVariant deviceValue, CAppVariant toolValue);

    // The path text and descriptor of a parameter of the listed classes;
    // empty and 0 for any other.
    static void GetPathAndDescriptor(CAppParam* param, QString& path, quint16& descriptor);

private:
    struct SyncEntry;

    CMFCCtrlList* list() const;
    void enableButtons(bool enable);
    void DisableForDiagnosticMode();
    void FillParamList();
    void refreshValueColumn(CAppResources* resources);
    void rewriteRow(CAppParam* param);
    CAppParam* TakeBitStringOwner(CAppParam* bitParam, QList<CAppParam*>& owners);
    bool routeOfNode(quint8& slot) const;

    // The steps of Synchronize.
    void readEntries(quint32 ip, QList<SyncEntry>& entries);
    void readEntry(quint32 ip, SyncEntry& entry);
    void sendEntries(quint32 ip, QList<SyncEntry>& entries);
    void receiveEntries(QList<SyncEntry>& entries);
    void receiveEntry(SyncEntry& entry, int& count, bool& rewriteAll);

    CAppParam* m_pNode = nullptr;
    CAppResources* m_pResources = nullptr;
    CAppParamGroup* m_pDevice = nullptr;
    int m_bIsDevice = 1;
    QList<CAppParam*> m_Params;
};

// Registers the page's dialog template and its factory "CPageParamOnline".
void RegisterParamOnlinePage();
void UnregisterParamOnlinePage();
