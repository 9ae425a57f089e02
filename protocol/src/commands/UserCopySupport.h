#pragma once
// The steps the copy rules share: the selected node of a link, a copy
// entered into the configuration and taken out again as if it had never
// been there, its sheet, the node-management rule of its profile, the room
// left for devices, and the tail of every paste.

#include "CAppVariant.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <memory>

class CAppParam;
class CAppParamGroup;
class CBaseLnkConfig;
class CBaseRuleCommandCopy;
class CBaseRuleNodeManagement;

namespace copyrules {

inline constexpr char kSource[] = "UserRuleCommand";
inline constexpr quint32 kDuplicateCommand = 20010;
inline constexpr quint32 kDuplicateXCommand = 20020;

// The parameter of the item selected in the link's tree, or null; a null
// link raises "Bad pointer".
CAppParam* SelectedNode(CBaseLnkConfig* link);

// A copy in the configuration: entered by Add, taken out by Remove, which
// also puts back the configuration's key counter.
class ConfigurationEntry
{
public:
    struct AlreadyIn
    {
    };
    // Enters the copy; when the root refuses it, it is deleted.
    explicit ConfigurationEntry(CAppParam* copy);
    // A copy that is in the configuration already.
    ConfigurationEntry(CAppParam* copy, AlreadyIn);
    bool IsIn() const { return m_bIn; }
    void Remove();

private:
    CAppParam* m_pCopy;
    quint32 m_dwAutoIndex = 0;
    bool m_bIn = false;
};

// The copy's sheet (chassis flag as the launcher takes it): 0 when it was
// cancelled, and the copy taken out again.
int RunSheet(CAppParam*& copy, ConfigurationEntry& entry, int chassis, unsigned* result = nullptr);

// The rule that the node's profile names under SYS_NODEMANAGEMENT, or null.
std::unique_ptr<CBaseRuleNodeManagement> NodeManagement(CAppParam* node);

// GEN_MAX_NUMBER_DEVICE of the channel (64 without it).
quint32 DeviceLimit();
// The room left for devices; 0 (after text 11600 naming the limit) when
// none is left.
quint32 DeviceRoom();

// What the tail of a paste leaves out.
struct Tail
{
    bool lastNumber = true;
    bool nodeAdded = true;
    bool rebuild = true;
};
// Saves the copy's extended fields, shows and sorts it, marks the
// configuration modified, remembers its number after Duplicate, tells the
// host of it and rebuilds the connection nodes; 1.
int PasteTail(CBaseRuleCommandCopy& rule, CAppParam* copy, Tail tail);

// The group's child at the key, or null.
CAppParam* ChildAt(CAppParamGroup* group, const QString& key);
// The group's first child whose key matches the pattern, as a group, or
// null.
CAppParamGroup* FirstChildMatching(CAppParamGroup* group, const QString& pattern);

// A parameter's value, and its value set, through its group ("Bad pointer"
// without one).
CAppVariant ValueOf(CAppParam* param);
void SetValueOf(CAppParam* param, const CAppVariant& value);
// The bytes of a byte-array parameter (an address), empty for another
// kind; setting them leaves another kind as it was.
QByteArray BytesOf(CAppParam* param);
void SetBytesOf(CAppParam* param, const QByteArray& bytes);

// A device loaded from the library made a device of the configuration:
// shown (the library's device template is hidden), known by the alias of a
// configured device, and holding the address and state that every
// configured device has (a server, address 0.0.0.0, enabled) when it lacks
// them.
void MakeConfigurationDevice(CAppParamGroup* device);

inline const QString kAddressKey = QStringLiteral("NET_IPADDR");
inline const QString kFileKey = QStringLiteral("INF_FILE_NAME");

} // namespace copyrules
