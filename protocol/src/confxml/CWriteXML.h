#pragma once
// The writer of config.xml: one save's document, built from the text
// templates of the library and the channel's configuration tree, stored in
// the configuration folder and handed to the configuration-file writer,
// whose binary configuration becomes EipConfData.BIN. The local slaves and
// tag targets are numbered on the way (their LOCAL_SLAVE_ID).

#include <QByteArray>
#include <QString>

#include <type_traits>

class CAppParam;
class CAppParamGroup;
class CUserParamAssembly;
class CUserParamConnection;

class CWriteXML
{
public:
    CWriteXML();

    // 1 when config.xml was written and converted, else 0 (after the
    // failing step's message).
    int WriteXML();

    // The steps, each 1 or 0; a caught fault is reported with message
    // 11200 and the step's name.
    int LoadAllHtml();
    int WriteMaster();
    int WriteIOEnable();
    int WriteQOS();
    int WriteUserData();
    int WriteLocalSlaveList();
    int WriteTargetClass1Tag();
    int WriteDeviceList();
    int WriteFile();
    void ShowConverterErrors(const QString& errors);

    // Replaces, in this order, & " ' > < by their entities.
    static void EscapeXml(QString& text);

    // --- Devices and their connections -----------------------------------

    // The connections of a device or of a module of its chassis, in the
    // order of its displayed connections; 1 or 0.
    int WriteConnectionList(CAppParamGroup* node);
    // One Connection element from the displayed connection and the EDS
    // connection behind it; 1 or 0.
    int WriteConnection(CAppParamGroup* displayed, CUserParamConnection* connection);
    // The bytes of the byte-array parameter at the key as hexadecimal text
    // and their count: 1, or 0 (count 0) when there is none.
    int GetData(CAppParamGroup* group, const QString& key, QString& text, quint32& size);
    // The attribute texts of one direction: the size type is assigned, the
    // connection type and the priority are appended.
    static void GetSizeType(CAppParamGroup* displayed, const QString& key, QString& text);
    static void GetConnectionType(CAppParamGroup* displayed, const QString& key, QString& text);
    static void GetPriority(CAppParamGroup* displayed, const QString& key, QString& text);
    static void GetTriggerAndTransport(quint32& server, quint8& transportClass, QString& trigger,
                                       QString& transport, quint32 mask, CAppParamGroup* displayed);
    // RPIs in microseconds from the milliseconds of the key; 1 or 0.
    int GetRpi(quint32& rpi, CAppParamGroup* displayed, CUserParamConnection* connection, const QString& key,
               int family);
    int GetAdapterRpi(quint32& rpi, const QString& key);
    // Character references for the characters that would end or break an
    // attribute value; control characters XML cannot hold are left out.
    static void EncodeCharRefs(QString& text);

    // --- Connection path and configuration data ---------------------------

    // The whole path of the connection in the order the module sends it
    // (production inhibit, added rack path, port, key, the EDS path, pad);
    // the identity may be replaced by a generic device's.
    void BuildConnectionPath(QByteArray& path, CAppParamGroup* displayed, CUserParamConnection* connection,
                             CAppParamGroup* owner, int family, quint16& vendor, quint16& productType,
                             quint16& productCode, quint16& major, quint16& minor);
    // Both configuration parts, emptied when they cannot travel with the path.
    void BuildConfigData(QByteArray& config1, QByteArray& config2, qsizetype pathBytes,
                         CUserParamConnection* connection, CAppParamGroup* owner, CAppParamGroup* displayed);
    void AppendProductionInhibit(QByteArray& path, CAppParamGroup* displayed);
    void ApplyGenericKeying(quint8 keying, CAppParamGroup* displayed, quint16& vendor, quint16& productType,
                            quint16& productCode, quint16& major, quint16& minor);
    static void AppendCustomKey(QByteArray& path, CAppParamGroup* displayed, quint16 vendor,
                                quint16 productType, quint16 productCode, quint16 major, quint16 minor);
    static void AddWord(QByteArray& bytes, quint16 value);
    void AppendEdsPath(QByteArray& path, CAppParamGroup* displayed, CUserParamConnection* connection,
                       CAppParamGroup* owner);
    // 1 when the device of the module is listed in NoSlotinPath.xml.
    static int IsSlotOmitted(CAppParamGroup* owner);
    CAppParam* FindConnectionParam(quint8 origin, QString name, CAppParamGroup* owner,
                                   CUserParamConnection* connection, CAppParamGroup* displayed);
    void AppendParamBits(quint8 origin, const QString& name, CAppParamGroup* owner,
                         CUserParamConnection* connection, CAppParamGroup* displayed, QByteArray& bits);
    void GetConfigSize(int& bytes, quint8 origin, const QString& text, CUserParamConnection* connection,
                       CAppParamGroup* owner);
    // One configuration part, packed; 0 (the part empty) when the size the
    // EDS gives is one no configuration may have.
    int BuildConfigPart(const QString& sizeText, quint8 sizeOrigin, const QString& formatText,
                        quint8 formatOrigin, QByteArray& out, CUserParamConnection* connection,
                        CAppParamGroup* owner, CAppParamGroup* displayed, quint16& size, quint8 part);
    static void SetRackSizeConfig(QByteArray& out, quint16& size);
    void BuildAssemblyBits(CUserParamAssembly* assembly, CAppParamGroup* owner, CAppParamGroup* displayed,
                           QByteArray& bits, quint8 part);
    // 1, 2 or 4 bytes of the value in a path, or -1.
    static int GetParamByteSize(quint16 variantType, CAppParam* param);
    // "%02X " per byte with the last blank cut, and the count.
    static void BytesToHex(const QByteArray& bytes, QString& text, quint32& count);

    // One number from the group at the key path, as many low bytes of it as
    // T holds. Missing: a mandatory key raises "File error on key"; an
    // optional one leaves the value as it was.
    template <typename T> void ReadValue(T* value, CAppParamGroup* group, const QString& key, int mandatory);

    // The document built so far.
    const QString& Output() const { return m_strOutput; }
    // The root the steps read (WriteXML takes the configuration link's).
    void SetRoot(CAppParamGroup* root) { m_pRoot = root; }
    // The device whose connections are written, and whether it is a flex
    // module (WriteDeviceList sets both for each device).
    void SetCurrentDevice(CAppParamGroup* device, int flex)
    {
        m_pCurrentDevice = device;
        m_nFlex = flex;
    }

private:
    template <typename Body> int RunStep(const char* name, Body body);
    // Formats the template with exactly its placeholders' arguments and
    // appends it; a template that does not match raises.
    template <typename... Arguments> void AppendTemplate(const QString& text, const Arguments&... arguments);
    int ReadNumber(CAppParamGroup* group, const QString& key, int mandatory, quint32& value);
    QString FormattedValue(const QString& key);
    void WriteSlaveAssemblies(CAppParamGroup* slave);
    int WriteDevice(CAppParamGroup* device);
    void WriteChassisConnections(CAppParamGroup* device);
    void AppendKey(QByteArray& path, CAppParamGroup* displayed, quint16 vendor, quint16 productType,
                   quint16 productCode, quint16 major, quint16 minor, bool compatible);
    void AppendPointModulePath(QByteArray& path);
    void AppendPortSegment(QByteArray& path, CAppParamGroup* owner, int family, int ioType);
    void AppendParamValue(QByteArray& path, CAppParam* param, const QString& token,
                          CUserParamConnection* connection);
    void AppendSymbol(QByteArray& path, CAppParamGroup* displayed);
    int BuildAssemblyPart(const QString& formatText, quint8 formatOrigin, QByteArray& out, QByteArray& bits,
                          CUserParamConnection* connection, CAppParamGroup* owner, CAppParamGroup* displayed,
                          quint16& size, quint8 part);
    void ReportConfigTooLarge(unsigned textId, CUserParamConnection* connection);

    quint16 m_wLocalSlaveId = 1;
    QString m_strAssemblyTemplate;
    QString m_strAssemblyTagTemplate;
    QString m_strMasterTemplate;
    QString m_strDeviceTemplate;
    QString m_strConnectionTemplate;
    QString m_strQosTemplate;
    int m_nFlex = 0;
    QString m_strOutput;
    CAppParamGroup* m_pRoot = nullptr;
    CAppParamGroup* m_pCurrentDevice = nullptr;
    quint16 m_wAddressControl = 0;
    quint16 m_wAddressIn = 0;
    quint16 m_wAddressOut = 0;
    qint32 m_nDeviceState = 0;
    quint32 m_wInstanceConfiguration = 1;
    quint32 m_wInstanceHeartbeat = 240;
};

template <typename T>
void CWriteXML::ReadValue(T* value, CAppParamGroup* group, const QString& key, int mandatory)
{
    static_assert(std::is_unsigned_v<T> && sizeof(T) <= 4);
    quint32 number = 0;
    if (ReadNumber(group, key, mandatory, number))
        *value = static_cast<T>(number);
}
