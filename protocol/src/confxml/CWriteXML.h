#pragma once
// The writer of config.xml: one save's document, built from the text
// templates of the library and the channel's configuration tree, stored in
// the configuration folder and handed to the configuration-file writer,
// whose binary configuration becomes EipConfData.BIN. The local slaves and
// tag targets are numbered on the way (their LOCAL_SLAVE_ID).

#include <QString>

#include <type_traits>

class CAppParamGroup;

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

    // One number from the group at the key path, as many low bytes of it as
    // T holds. Missing: a mandatory key raises "File error on key"; an
    // optional one leaves the value as it was.
    template <typename T> void ReadValue(T* value, CAppParamGroup* group, const QString& key, int mandatory);

    // The document built so far.
    const QString& Output() const { return m_strOutput; }
    // The root the steps read (WriteXML takes the configuration link's).
    void SetRoot(CAppParamGroup* root) { m_pRoot = root; }

private:
    template <typename Body> int RunStep(const char* name, Body body);
    // Formats the template with exactly its placeholders' arguments and
    // appends it; a template that does not match raises.
    template <typename... Arguments> void AppendTemplate(const QString& text, const Arguments&... arguments);
    int ReadNumber(CAppParamGroup* group, const QString& key, int mandatory, quint32& value);
    QString FormattedValue(const QString& key);
    void WriteSlaveAssemblies(CAppParamGroup* slave);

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
