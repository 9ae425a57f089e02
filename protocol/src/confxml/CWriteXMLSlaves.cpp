// The LocalSlaveList: the assemblies of the local slaves and of the class 1
// tag targets, numbered with the local-slave ids on the way.

#include "CWriteXML.h"

#include "CWriteXMLSteps.h"

#include "BaseDeviceServices.h"

#include "CAppParamGroup.h"

#include <QList>

namespace {

// Writes one assembly entry after another into m_strOutput and hands out the local-slave ids.
// WriteLocalSlaveList must run first: it numbers the slaves from m_wLocalSlaveId, and
// WriteTargetClass1Tag goes on counting from there. Each id goes both into the text and back into
// the parameter tree under LOCAL_SLAVE_ID, so writing the list also changes the configuration in
// memory.
const QString kLocalSlaveAlias = QStringLiteral("SLAVE_EIP");
const QString kTagTargetAlias = QStringLiteral("TARGET_CLASS_1_TAG");
const QString kLocalSlaveIdKey = QStringLiteral("LOCAL_SLAVE_ID");
const QString kStateKey = QStringLiteral("EQUIPMENT STATE");
const QString kConnectionIdKey = QStringLiteral("GEN_CONN_ID");

// Assembly kinds of a local slave (LINK_IO_ASSY_TYPE) and what they are
// written as.
constexpr quint32 kConfigurationKind = 1;
constexpr quint32 kInputKind = 2;
constexpr quint32 kOutputKind = 3;
constexpr quint32 kListenOnlyHeartbeatKind = 4;
constexpr quint32 kInputOnlyHeartbeatKind = 5;
// Added to the assembly type: a variable-size input becomes 19 + 0x4000 = 0x4013.
constexpr quint32 kVariableSizeFlag = 0x4000;
constexpr quint32 kNoRealTimeFormat = 65535;
constexpr quint32 kTagInstanceBase = 0x300;

// One row translates the configured kind into the two numbers the module's file uses; kind 2, for
// instance, is written as type 19 with real-time format 0.
struct AssemblyKind
{
    quint32 kind;
    quint32 assemblyType;
    quint32 realTimeFormat;
};
constexpr AssemblyKind kAssemblyKinds[] = {{kConfigurationKind, 1, kNoRealTimeFormat},
                                           {kInputKind, 19, 0},
                                           {kOutputKind, 2, 2},
                                           {kListenOnlyHeartbeatKind, 51, 3},
                                           {kInputOnlyHeartbeatKind, 35, 3}};

// The pointer leads into the constant table, so it stays valid and is not to be freed. Null means
// a kind the table does not have.
const AssemblyKind* FindKind(quint32 kind)
{
    for (const AssemblyKind& known : kAssemblyKinds) {
        if (known.kind == kind)
            return &known;
    }
    return nullptr;
}

// Only the value 1 counts as set; a missing key or another number does not.
bool IsSet(CAppParamGroup* group, const QString& key)
{
    quint32 value = 0;
    return group->GetValue(key, value) && value == 1;
}

// The unknown kind of an assembly, to end the step with 0 and no message.
struct UnknownAssemblyKind
{
};

} // namespace

void CWriteXML::EscapeXml(QString& text)
{
    // The ampersand has to be replaced first. Done later, it would hit the entities just inserted
    // and turn &lt; into &amp;lt;.
    text.replace(u'&', QStringLiteral("&amp;"));
    text.replace(u'"', QStringLiteral("&quot;"));
    text.replace(u'\'', QStringLiteral("&apos;"));
    text.replace(u'>', QStringLiteral("&gt;"));
    text.replace(u'<', QStringLiteral("&lt;"));
}

// Writes the assemblies of one slave, all under the same local-slave id, and moves the id on at
// the end. An unknown kind throws before that, leaving earlier entries in the output, but WriteXML
// then gives up without writing the file.
void CWriteXML::WriteSlaveAssemblies(CAppParamGroup* slave)
{
    qint32 state = 0;
    slave->GetValue(kStateKey, state);
    slave->SetWordValue(kLocalSlaveIdKey, m_wLocalSlaveId);
    quint32 connectionId = 0;
    slave->GetValue(kConnectionIdKey, connectionId);
    qint32 heartbeat = 0;
    slave->GetValue(QStringLiteral("CONFIGURE_HEARTBEAT"), heartbeat);
    CAppKeyPosition position = slave->GetStartPosition();
    while (CAppParam* child = slave->GetNextPtr(QStringLiteral("ASSY*"), position)) {
        CAppParamGroup* assembly = child->GetGroup();
        quint32 instance = 0, kind = 0, size = 0;
        ReadValue(&instance, assembly, QStringLiteral("LINK_IO_ASSY_INSTANCE"), 1);
        ReadValue(&kind, assembly, QStringLiteral("LINK_IO_ASSY_TYPE"), 1);
        ReadValue(&size, assembly, QStringLiteral("LINK_IO_ASSY_SIZE"), 1);
        const AssemblyKind* known = FindKind(kind);
        if (!known)
            throw UnknownAssemblyKind{};
        quint32 assemblyType = known->assemblyType;
        if ((kind == kInputKind && IsSet(slave, QStringLiteral("INPUT_VARIABLE"))) ||
            (kind == kOutputKind && IsSet(slave, QStringLiteral("OUTPUT_VARIABLE"))))
            assemblyType += kVariableSizeFlag;
        if (kind == kListenOnlyHeartbeatKind || kind == kInputOnlyHeartbeatKind) {
            // A heartbeat without an instance, or with heartbeats switched off, is left out before
            // the connection id is cleared, so the assemblies after it keep their id.
            if (instance == 0 || heartbeat == 0)
                continue;
            // Connections to a heartbeat carry no id; so do the assemblies
            // after it in the slave.
            connectionId = 0;
        }
        // The last value is inverted: state 0 is written as 1, any other state as 0.
        AppendTemplate(m_strAssemblyTemplate, instance, assemblyType, known->realTimeFormat, size,
                       quint32(m_wLocalSlaveId), connectionId, quint32(state == 0 ? 1 : 0));
    }
    ++m_wLocalSlaveId;
}

int CWriteXML::WriteLocalSlaveList()
{
    return RunStep("WriteLocalSlaveList", [&] {
        QList<CAppParamGroup*> slaves;
        CollectDevicesByNumber(slaves, m_pRoot, kLocalSlaveAlias, QString(), QString());
        for (CAppParamGroup* slave : slaves) {
            // A null entry ends the list; slaves behind it would not be written.
            if (!slave)
                break;
            try {
                // The unknown kind is caught inside the step, so RunStep sees a plain 0 and
                // reports nothing. Other exceptions, such as a missing mandatory key, pass on to
                // RunStep and are reported.
                WriteSlaveAssemblies(slave);
            } catch (const UnknownAssemblyKind&) {
                return 0;
            }
        }
        return 1;
    });
}

int CWriteXML::WriteTargetClass1Tag()
{
    return RunStep("WriteTargetClass1Tag", [&] {
        // The configuration and heartbeat assemblies are written even when there are no tags.
        // Their instances are the numbers WriteXML put into the LocalSlaveList element, so the two
        // places must agree.
        AppendTemplate(m_strAssemblyTemplate, m_wInstanceConfiguration, 1u, kNoRealTimeFormat, 0u, 0u, 0u,
                       0u);
        AppendTemplate(m_strAssemblyTemplate, m_wInstanceHeartbeat, 35u, 3u, 0u, 0u, 0u, 0u);
        QList<CAppParamGroup*> tags;
        CollectDevicesByNumber(tags, m_pRoot, kTagTargetAlias, QString(), QString());
        for (CAppParamGroup* tag : tags) {
            if (!tag)
                break;
            QString name;
            tag->GetValue(QStringLiteral("TAG_NAME"), name);
            EscapeXml(name);
            quint32 size = 0;
            tag->GetValue(QStringLiteral("TAG_SIZE"), size);
            tag->SetWordValue(kLocalSlaveIdKey, m_wLocalSlaveId);
            qint32 state = 0;
            tag->GetValue(kStateKey, state);
            quint32 connectionId = 0;
            tag->GetValue(kConnectionIdKey, connectionId);
            // The instance follows from the connection id: id 1 gives 0x300 and id 5 gives 0x304.
            // Type 2 with format 2 is what the table above uses for an output.
            AppendTemplate(m_strAssemblyTagTemplate, quint32(kTagInstanceBase + connectionId - 1), 2u, 2u,
                           size, quint32(m_wLocalSlaveId), connectionId, quint32(state == 0 ? 1 : 0), name);
            // Each tag uses up an id whatever its state, so switching one off does not renumber
            // the others.
            ++m_wLocalSlaveId;
        }
        return 1;
    });
}
