#pragma once
// The load/save rule of the library link: builds the library from
// edslist.xml (one profile per listed file, made from the analysed
// template instead of analysing every EDS file), keeps the list in memory
// as files are inserted and removed, writes it back atomically, analyses
// one device's EDS in full when it is used, and brings a configuration's
// EDS files into the library.

#include "EdsListXml.h"

#include "BaseDllRules.h"

#include "CAppParamGroup.h"
#include "CAppStreamBin.h"

#include <QByteArray>
#include <QString>

class CAnalyzeEDS;
class CAppParamGroup;
class CEdsInserter;
class CDlgWaitEds;

class CUserRuleLoadEds : public CBaseRuleLoadSave
{
    KEL_DECLARE_DYNCREATE(CUserRuleLoadEds)

public:
    CUserRuleLoadEds();
    ~CUserRuleLoadEds() override;

    // The link's hooks: activation loads the library (once), a device of
    // the library is analysed in full, the list is saved.
    void Refresh() override { LoadDeviceLibrary(); }
    CAppParam* LoadDevice(const QString& fileName, int) override { return LoadItem(fileName, nullptr); }
    int Save() override;
    void UpdateEdsFiles() override;

    void LoadDeviceLibrary();
    // The file analysed in full into the group (a copy of ETHERNETIP_EDS
    // without one); null on failure (a group made here is deleted).
    CAppParamGroup* LoadItem(QString fileName, CAppParamGroup* group);
    // Appends the File element of an analysed profile to the list.
    void AddEdsListEntry(CAppParamGroup* profile);
    // Removes the entries of the library node and of every node below it.
    void RemoveFromEdsList(CAppParam* profile);
    // Inserts the file into the library content and the list: 1 when it is
    // now a library entry.
    int AddEdsToLibrary(CEdsInserter& inserter, CAnalyzeEDS& analyzer, const QString& path);
    // Reports the devices of the group whose EDS is not in the library.
    void CheckConfigurationEds(CAppParamGroup* configuration);

    // The text at section\key of the profile, empty when missing.
    static void GetEdsKeywordText(const QString& section, const QString& key, QString& text,
                                  CAppParamGroup* profile);
    static void GetEdsEntryDisplayName(QString& text, QRNXML_ELEMENT* element, int catalog);
    static void GetEdsEntryDisplayNameByOption(QString& text, QRNXML_ELEMENT* element);
    static QRNXML_ELEMENT* FindEdsListEntry(const QString& name, int chassis);
    static void GetChassisSlotInfo(QRNXML_ELEMENT* element, int& slot, int& width);

    // edslist.xml of the device-library folder.
    static QString EdsListPath();

private:
    friend class CAppDynamic;
    static void _ResourcesInit(CAppResources* resources);

    CAppParamGroup* LibraryRoot() const;
    unsigned CurrentOption() const;
    void EnsureDisplayOptions();
    CAppParamGroup* AnalyseTemplate(CAppParamGroup* root);
    void LoadList(CAppParamGroup* templ, CDlgWaitEds* wait);
    static size_t CountListEntries();
    void BuildProfiles(CAppParamGroup* templ, CDlgWaitEds* wait);
    void AddProfile(const CAppStreamBin::CloneSource& templ, QRNXML_ELEMENT* entry);
    void StartNewList();
    void AddChassisModuleGroup(CAppParamGroup* group);

    int m_bFirstLoad = 1;
};

// The library load rule (the last one made), null without one.
extern CUserRuleLoadEds* g_pLoadEdsRule;

// The element templates of the list, as the library keeps them: 265 the
// root, 266 a File, 267 a Chassis, 268 a Chassis_Supported.
enum { IDR_ROOT_XML = 265, IDR_FILE_XML = 266, IDR_CHASSIS_XML = 267, IDR_RACK_XML = 268 };
QByteArray LoadListTemplate(int id);
// The template with each "%s" and "%d" replaced in order by the values.
QByteArray FillListTemplate(const QByteArray& text, const QList<QByteArray>& values);
// The text in the list's stored form: the five XML entities in place.
QByteArray EscapeListValue(const QByteArray& text);
