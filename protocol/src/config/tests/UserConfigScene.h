#pragma once
// The scene of the configuration model's tests: the link scene of the entry
// layer with the configuration link opened on a small default tree and
// constants, the device library opened on its templates, board 2 channel 3,
// a hardware description, and builders of small trees and of channel files.

#include "LinkTestSupport.h"

#include "UserConfig.h"

#include "KorvoProtocol.h"

#include <QByteArray>
#include <QMap>
#include <QString>

#include <memory>

class CAppParam;
class CAppParamGroup;
class CAppParamNumeric;

namespace korvo::test {

class UserConfigScene
{
public:
    UserConfigScene();
    ~UserConfigScene();
    UserConfigScene(const UserConfigScene&) = delete;
    UserConfigScene& operator=(const UserConfigScene&) = delete;

    CBaseLnkConfig* config() const;
    CAppParamGroup* root() const;
    // The parameter at the path of the configuration's root, or null.
    CAppParam* at(const QString& path) const;
    // A rule bound to the configuration link as the link binds its own.
    std::unique_ptr<CUserRuleLoadSave> makeRule() const;
    // The configuration folder and a file in it.
    QString folder() const;
    QString file(const QString& name) const;
    // Every file of the configuration folder by name, with its bytes
    // (folders as "<folder>").
    QMap<QString, QByteArray> folderBytes() const;

    LinkScene links;
    st_hardware_custom hardware;
};

// Builders of small trees.
CAppParamGroup* AddGroup(CAppParamGroup* parent, const QString& key, const QString& alias = QString());
CAppParamNumeric* AddNumeric(CAppParamGroup* parent, const QString& key, double value, double minimum = 0,
                             double maximum = 0, unsigned type = 4);
CAppParam* AddText(CAppParamGroup* parent, const QString& key, const QString& text);
CAppParam* AddUnsigned(CAppParamGroup* parent, const QString& key, quint32 value);
// A root with "CHANNEL\GEN_GROUP_GENERAL" (and, when marked, the two-RPI
// marker).
// The channel's module address ("TCPIP\GEN_IPADDR", first octet first)
// set to the host-order address; false without a TCPIP group.
bool SetModuleAddress(CAppParamGroup* root, quint32 hostOrder);
std::unique_ptr<CAppParamGroup> MakeChannelRoot(bool marked);

// The file of the tree as an older version wrote it: every text of its
// name table in 8-bit characters (the low byte of each unit).
QByteArray OlderFileBytes(CAppParamGroup* tree);
void WriteFile(const QString& path, const QByteArray& bytes);
QByteArray ReadFile(const QString& path);

} // namespace korvo::test
