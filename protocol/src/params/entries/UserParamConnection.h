#pragma once
// One connection entry of a device's EDS ("ConnectionN"): every field text
// as the EDS gives it with the kind of that text, the rack-optimization
// override and the connection id; the checks against what the scanner
// supports, the caps of a displayed connection's sizes and the filling of
// a displayed connection from the entry.

#include "CAppParam.h"

#include <QStringList>

class CAppParamEnumSingle;
class CAppParamGroup;
class CAppParamNumeric;
class CUserParamEnumSingleEIP;

class CUserParamConnection : public CAppParam
{
    KEL_DECLARE_DYNCREATE(CUserParamConnection)

public:
    // Field kinds (the low seven bits of a kind byte; 0x80 marks a proxy's).
    enum : quint8 {
        KIND_EMPTY = 0,
        KIND_CONSTANT = 1,
        KIND_PARAM = 2,
        KIND_ASSEMBLY = 3,
        KIND_BYTES = 4,
        KIND_VARIANT = 5,
        KIND_EXTERNAL_ID = 6,
        KIND_SLOT_MASK = 7,
        KIND_RACK_SIZE = 8,
        KIND_MASK = 0x7F,
    };
    // I/O types beside the transport types of the EDS word.
    static constexpr int kRackModuleConnection = 63;
    static constexpr int kRackAdapterConnection = 64;
    // The most bytes one scanner connection carries each way.
    static constexpr quint32 kMaxConnectionBytes = 1444;

    CUserParamConnection();
    explicit CUserParamConnection(const QString& name);
    ~CUserParamConnection() override;

    // Fills the object from the entry's tokens (EDS field n is token n + 2);
    // 0 with the reason in the error text.
    int LoadFromEds(const QStringList& tokens, QString& error);

    quint32 GetTriggerAndTransportMask();
    quint32 GetConnectionParameters();
    int GetIOType();

    CAppParam* FindFieldParam(quint8 kind, const QString& groupName, const QString& text, CAppParam* owner,
                              CAppParam* node);
    void RemovePathParams(const QString& token, CAppParam* node, CAppParam* owner);
    void MakeRackOptModuleConnection(CAppParamGroup* connections);
    void SetRackIOType(const QString& direction);
    int GetRackIOType() const { return m_nIOType; }
    int GetRackOptimization() const { return m_nRackOptimization; }
    int IsValid() const { return m_bIsValid; }
    // The electronic keying rule the scanner checks (the displayed
    // connection's "KEYING").
    quint8 GetKeying() const { return m_byKeing; }
    void SetKeying(quint8 keying) { m_byKeing = keying; }
    int IsAdvanceGeneric() const { return m_bAdvanceGeneric; }
    void SetConnectionID(quint32 id) { m_dwConnectionID = id; }
    quint32 GetConnectionID() const { return m_dwConnectionID; }

    // The scanner's checks (1: the entry may be offered); the I/O type is
    // always given back.
    int CheckConnection(int& ioType, CAppParam* owner, CAppParam* node);
    void LimitSizes(CAppParamGroup* displayed);
    void CapSizeParam(CAppParam* size, quint32 limit, unsigned directionText);
    void ClearGenerateItem(CAppParamGroup* displayed);
    void AdjustTimeoutMultiplier(CAppParamGroup* displayed);

    int HasAllowedBit(int firstBit, int lastBit, quint32 word, CAppParamGroup* limits);
    int IsFieldValueAllowed(int firstBit, int lastBit, quint32 word);
    int IsBitStringParam(CAppParam* param);
    int IsFieldNotBitString(quint8 kind, const QString& text, CAppParam* node, CAppParam* owner);
    int PathHasBitStringParam(CAppParam* node, CAppParam* owner);

    // Fills the displayed connection (a "DISPLAY_CONN" group cloned from the
    // template) from the entry's texts: I/O type and key, RPIs, modes and
    // priorities, sizes, the copies of the parameters the path names and,
    // for an advance-generic device, its cloned parameters and display
    // groups. The node holds the entry; the owner holds the node's chassis
    // (null for a device's own entry).
    void FillDisplayConnection(CAppParamGroup* display, CAppParam* owner, CAppParam* node);
    // RPIs: the EDS gives microseconds, the display holds milliseconds.
    void FillRPIs(CAppParamGroup* display, CAppParam* owner, CAppParam* node);
    void ApplyInputRPIField(quint8 kind, const QString& text, CAppParamNumeric* rpi, CAppParam* owner,
                            CAppParam* node);
    void ApplyOutputRPIField(quint8 kind, const QString& text, CAppParamNumeric* rpi, CAppParam* owner,
                             CAppParam* node);
    void ApplyConstantRPI(CAppParamNumeric* rpi, const QString& text);
    void ApplyEnumRPILimits(CAppParamNumeric* rpi, CUserParamEnumSingleEIP* enumeration);
    // The enumerations of the two words, each stored in place of the
    // template's parameter of its key.
    void FillModes(CAppParamGroup* display);
    void FillMode(CAppParamGroup* display, const QString& key, unsigned nameText, unsigned helpText,
                  quint32 word, int firstBit);
    void FillPacketType(CAppParamGroup* display, const QString& key, unsigned nameText, unsigned helpText,
                        quint32 word, int firstBit);
    void FillPriority(CAppParamGroup* display, const QString& key, unsigned nameText, unsigned helpText,
                      quint32 bits);
    void FillTransferFormat(CAppParamGroup* display, const QString& key, int output, unsigned nameText,
                            unsigned helpText, quint32 format);
    void FillTrigger(CAppParamGroup* display, quint32 bits);
    // Sizes in bytes, from the size fields or else the format fields; output
    // is 1 for O->T, 0 for T->O. ApplySizeField answers 0 when the format is
    // to be tried instead.
    void FillSizes(CAppParamGroup* display, CAppParam* owner, CAppParam* node);
    int ApplySizeField(quint8 kind, const QString& text, quint32 limit, int output, CAppParamGroup* display,
                       CAppParam* owner, CAppParam* node);
    void SizeFromFormat(quint8 kind, const QString& text, quint32 limit, int output, CAppParamGroup* display,
                        CAppParam* owner, CAppParam* node);
    CAppParamNumeric* CreateSizeParam(CAppParamGroup* display, int output);
    CAppParamEnumSingle* CreateSizeEnumParam(CAppParamGroup* display, int output);
    void SetSizeLimits(CAppParamNumeric* sizeParam, quint32 size, quint32 maximum, quint32 minimum);
    // Each "[ParamN]" of the path becomes the key of a copy of that
    // parameter kept for this connection ("579_<param>_<node>_<connection>").
    void ResolvePathParamRefs(CAppParamGroup* display, CAppParam* node, CAppParam* owner);
    void BuildClonedParams(CAppParam* node, CAppParamGroup* display);

#define KORVO_CONNECTION_FIELD(Name, Member)                                                                 \
    void Get##Name(QString& text, quint8& kind) const                                                        \
    {                                                                                                        \
        text = m_str##Member;                                                                                \
        kind = m_by##Member;                                                                                 \
    }                                                                                                        \
    void Set##Name(QString text, quint8 kind)                                                                \
    {                                                                                                        \
        m_str##Member = text;                                                                                \
        m_by##Member = kind;                                                                                 \
    }
    KORVO_CONNECTION_FIELD(TriggerAndTransportMaskText, TriggerAndTransportMask)
    KORVO_CONNECTION_FIELD(ConnectionParametersText, ConnectionParameters)
    KORVO_CONNECTION_FIELD(OTRPIText, OTRPI)
    KORVO_CONNECTION_FIELD(OTSizeText, OTSize)
    KORVO_CONNECTION_FIELD(OTFormatText, OTFormat)
    KORVO_CONNECTION_FIELD(TORPIText, TORPI)
    KORVO_CONNECTION_FIELD(TOSizeText, TOSize)
    KORVO_CONNECTION_FIELD(TOFormatText, TOFormat)
    KORVO_CONNECTION_FIELD(Config1SizeText, Config1Size)
    KORVO_CONNECTION_FIELD(Config1FormatText, Config1Format)
    KORVO_CONNECTION_FIELD(Config2SizeText, Config2Size)
    KORVO_CONNECTION_FIELD(Config2FormatText, Config2Format)
#undef KORVO_CONNECTION_FIELD
    void GetPath(QString& text, quint8& kind) const
    {
        text = m_strPath;
        kind = m_byPath;
    }
    void SetPathText(QString text, quint8 kind)
    {
        m_strPath = text;
        m_byPath = kind;
    }

    CAppParamGroup* GetTriggerAndTransportLimits() const
    {
        return m_pTriggerAndTransportLimits;
    }
    CAppParamGroup* GetConnectionParametersLimits() const
    {
        return m_pConnectionParametersLimits;
    }

    void Serialize(CAppRecord* record) override;

private:
    friend class CAppDynamic;
    friend class CAppResources;
    static void _ResourcesInit(CAppResources* resources);

    void Initialise();
    bool IsProxyEntry() const;
    // Steps of the load for one of the two words; false with the error.
    bool LoadWord(const QStringList& tokens, int token, QString& text, quint8& kind, unsigned missingText,
                  unsigned badText, QString& error);
    quint32 WordOf(const QString& text, const char* field);
    // The checks of the two words; 0 after the message of the refusal.
    int CheckTriggerWord(quint32 word);
    int CheckParametersWord(quint32 word);
    int CheckBitStringFields(CAppParam* node, CAppParam* owner);
    // Reports against the connection; answers 0.
    int Refuse(unsigned textId, int level, bool withKey);

    quint8 m_byTriggerAndTransportMask = 0;
    QString m_strTriggerAndTransportMask;
    quint8 m_byConnectionParameters = 0;
    QString m_strConnectionParameters;
    quint8 m_byOTRPI = 0;
    QString m_strOTRPI;
    quint8 m_byOTSize = 0;
    QString m_strOTSize;
    quint8 m_byOTFormat = 0;
    QString m_strOTFormat;
    quint8 m_byTORPI = 0;
    QString m_strTORPI;
    quint8 m_byTOSize = 0;
    QString m_strTOSize;
    quint8 m_byTOFormat = 0;
    QString m_strTOFormat;
    quint8 m_byConfig1Size = 0;
    QString m_strConfig1Size;
    quint8 m_byConfig1Format = 0;
    QString m_strConfig1Format;
    quint8 m_byConfig2Size = 0;
    QString m_strConfig2Size;
    quint8 m_byConfig2Format = 0;
    QString m_strConfig2Format;
    quint8 m_byPath = 0;
    QString m_strPath;
    qint32 m_bIsValid = 0;
    quint8 m_byKeing = 2;
    qint32 m_nRackOptimization = -1;
    qint32 m_nIOType = 2;
    quint32 m_dwConnectionID = 0;
    qint32 m_bAdvanceGeneric = 0;
    CAppParamGroup* m_pTriggerAndTransportLimits = nullptr;
    CAppParamGroup* m_pConnectionParametersLimits = nullptr;
};

// The largest and the smallest value of the variant's own type; other
// types are left unchanged.
void SetToTypeMaximum(CAppVariant& value);
void SetToTypeMinimum(CAppVariant& value);
