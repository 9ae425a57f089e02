#pragma once
// The load/save rule of the channel configuration ("Rule Load Save"): reads
// the channel's tree from its channel file when the configuration is
// opened, brings a file of an older version up to date once (8-bit texts,
// one RPI per connection), applies the fix-ups, the settings and the
// module's limits, and at a save writes the channel file only after the
// save checks and the configuration output succeeded.

#include "BaseDllRules.h"

#include <QString>

class CAppParamGroup;
class CAppParamNumeric;
class CAppResources;

class CUserRuleLoadSave : public CBaseRuleLoadSave
{
    KEL_DECLARE_DYNCREATE(CUserRuleLoadSave)

public:
    void Load() override;
    // 1 when the configuration was saved; 0 leaves every file as it was.
    int Save() override;

    // Writes the link's root to the channel file; a write failure is the
    // stream's exception, and the previous file then stays whole.
    int WriteChannelFile();
    // 1 when the save may go on; every refusal has told the user why.
    virtual int CheckBeforeSave();

    // The channel file of the current board and channel, and the older one.
    static QString ChannelFileName();
    static QString OlderChannelFileName();

    // Migrations of a tree read from an older file.
    void ConvertComments(CAppParamGroup* root);
    static QString ConvertCommentText(const QString& text);
    void MarkEdsTextsUntranslated(CAppParamGroup* root);
    void MarkConnectionGroupsUntranslated(CAppParamGroup* group);
    static void MarkChildrenUntranslated(CAppParamGroup* group);
    void SetOnlineAddressAliases(CAppParamGroup* root);
    // Adds a named copy of the constants' IO_VARIABLE under the key when the
    // group has nothing there.
    void AddIoVariable(CAppParamGroup* group, const QString& key, const QString& name);

    // Settings and module limits applied after every load.
    void ReadSupportMode();
    void UpdateScanTimeAccess(CAppParamGroup* root);
    void CopyChannelLimits();
    void UpdateLimitAccess();
    void ApplyModuleDescription();
    void ReadDisplaySettings();
    // An option that is not in the group is reported and raises 11840.
    void SetDisplayOption(CAppParamGroup* options, const QString& key, quint32 value);
    void ApplyRpiLimits(CAppParamNumeric* rpi);
    void ApplyDeviceNumberLimit(CAppParamGroup* root, const QString& key, quint32 devices);

private:
    friend class CAppDynamic;
    static void _ResourcesInit(CAppResources* resources);

    CAppResources* LinkResources();
    CAppParamGroup* Root();
    void RegisterIcons();
    void PrepareLoad();
    // The tree of the channel file, or null; older tells whether it came
    // from the older file.
    CAppParamGroup* ReadChannelTree(bool& older);
    void ApplyLoadedTree(CAppParamGroup* tree, bool older);
    void ApplyFixUps(CAppParamGroup* root);
    void FixGenericDevice(CAppParamGroup* device);
    void FixLocalSlave(CAppParamGroup* slave);
    void ReplaceOlderFiles();
    void MarkNewConfiguration(CAppParamGroup* root);
    void ApplyModuleAddressAndBoard(CAppParamGroup* root);
    void ApplySettings(CAppParamGroup* root);
    void ApplyHardwareLimits(CAppParamGroup* general, const st_hardware_custom& hardware);
    void ApplyDeviceNumberLimits(quint32 devices);
    void ApplyRpiTemplates();
    void ApplyAllowedConnectionTypes(const QString& types);
};

// The registration record of the rule, for the library's load sequence.
const CAppDynamic::ST_REGISTRATION& GetUserLoadSaveRegistration();
