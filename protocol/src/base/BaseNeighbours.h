#pragma once
// What the entry layer asks of the device pages, the configuration output
// and the device tools, as narrow interfaces: each subsystem installs its
// implementation when it is built, and the tests install fakes. Without one
// the entry layer falls back on the framework's own sheet, writes no
// listing, shows no device dialog and finds every channel budget inside
// its limits.

#include "KorvoProtocol.h"

#include <QString>

#include <atomic>

class CAppParam;
class CAppParamGroup;
class CAppResources;
class CUserParamConnection;
class QIODevice;
struct QRNXML_ELEMENT;

// Results of a node sheet that the properties walk relies on.
inline constexpr unsigned kSheetOk = 1;
inline constexpr unsigned kSheetCancelled = 2;
inline constexpr unsigned kSheetPrevious = 500;
inline constexpr unsigned kSheetNext = 501;

// The device pages' property sheets.
class CNodeSheetService
{
public:
    virtual ~CNodeSheetService() = default;
    // Opens the sheet chosen by the node's alias; may set the node to null,
    // after which the caller stops.
    virtual unsigned ShowNodePropertySheet(CAppParam*& node, CAppResources* resources, int requireChassis,
                                           HTREEITEM* next, HTREEITEM* previous) = 0;
    // The same within a walk: the class of the page that was active when
    // the walk's previous sheet ended, and on return this sheet's, so that
    // the next sheet opens on a page of the same class.
    virtual unsigned ShowNodeSheet(CAppParam*& node, CAppResources* resources, int requireChassis,
                                   HTREEITEM* next, HTREEITEM* previous, QString& lastPageClass)
    {
        (void)lastPageClass;
        return ShowNodePropertySheet(node, resources, requireChassis, next, previous);
    }
    virtual int IsNavigableNode(CAppParam* node) = 0;
    // The chassis sheet of the device alone, with undo: 1 when accepted.
    // Without the device pages' own it is not shown (cancelled).
    virtual unsigned ShowChassisSheet(CAppParam* device, CAppResources* resources)
    {
        (void)device;
        (void)resources;
        return kSheetCancelled;
    }
};
void SetNodeSheetService(CNodeSheetService* service);

// A local object of the caller for one walk: it keeps the last page class
// from one sheet of the walk to the next.
class CNodeSheetLauncher
{
public:
    CNodeSheetLauncher();
    ~CNodeSheetLauncher();
    CNodeSheetLauncher(const CNodeSheetLauncher&) = delete;
    CNodeSheetLauncher& operator=(const CNodeSheetLauncher&) = delete;

    unsigned ShowNodePropertySheet(CAppParam*& node, CAppResources* resources, int requireChassis,
                                   HTREEITEM* next, HTREEITEM* previous);
    int IsNavigableNode(CAppParam* node);
    // 1 when accepted; cancelled (2) without a device or a sheet service.
    unsigned ShowChassisSheet(CAppParam* device, CAppResources* resources);
    QString GetLastPageClass() const { return m_strLastPageClass; }

private:
    QString m_strLastPageClass;
};

// The configuration output's listing writer.
class CListingService
{
public:
    virtual ~CListingService() = default;
    virtual void WriteListing(QIODevice* file, CAppResources* resources, int lineWidth, int secondWidth,
                              CAppParamGroup* root) = 0;
};
void SetListingService(CListingService* service);

// The channel listing into the console's open file (which stays open),
// through the installed writer; nothing without one.
void WriteChannelListing(QIODevice* file, CAppResources* resources, int lineWidth, int secondWidth,
                         CAppParamGroup* root);

// The FTP dialog's modes: what the transfer asks the module for.
inline constexpr int kFtpDialogDownload = 0;
inline constexpr int kFtpDialogVerify = 1;
inline constexpr int kFtpDialogUpload = 2;

// The fields of the FTP dialog: what the transfer offers, and on OK what the
// user confirmed. The file and archive names are shown read-only; in verify
// mode the dialog hides them. The password is wiped when the fields go.
struct FtpDialogFields
{
    FtpDialogFields() = default;
    FtpDialogFields(const FtpDialogFields&) = default;
    FtpDialogFields& operator=(const FtpDialogFields&) = default;
    ~FtpDialogFields();

    quint32 dwModuleIp = 0; // host order: the first octet in the highest byte
    QString strFileName;
    QString strArchiveName;
    QString strFtpDirectory;
    QString strPassword;
    QString strUserName;
    // "YES" makes the FTP directory read-only.
    QString strPathLock = QStringLiteral("NO");
    // The archive check box, checked at start; read on OK when downloading
    // and uploading.
    int bArchive = 1;
};

// The device duplication dialog's fields: the largest count and whether
// the device offers instance incrementing, set by the caller; on OK the
// count (1 to the maximum) and the two increments.
struct DuplicateDialogFields
{
    quint32 nMaximum = 0;
    int bShowInstances = 0;
    quint32 nCount = 0;
    int bIncrementIp = 1;
    int bIncrementInstances = 1;
};

// Overwrites the characters of the text before it is emptied, so that a
// secret leaves no copy behind in the text's own memory.
void WipeText(QString& text);

// The dialogs of the device pages: 1 for OK, 2 when cancelled or not
// shown. The device pages install theirs when the library loads.
class CDeviceDialogService
{
public:
    virtual ~CDeviceDialogService() = default;
    // The device-name dialog; on OK the name holds the new name.
    virtual int RunTopicName(QString& name, quint32 number) = 0;
    // The network adapter dialog; on OK it has stored the chosen adapter.
    virtual int RunChooseAdapter() = 0;
    // The connection to add to the owner (a device or a module), with the
    // chassis and device its rack optimization needs (both may be null);
    // on OK the chosen EDS connection, or null when the list was empty.
    virtual int RunAddConnection(CAppParamGroup* owner, CAppParamGroup* chassis, CAppParamGroup* device,
                                 CUserParamConnection*& connection)
    {
        (void)owner;
        (void)chassis;
        (void)device;
        connection = nullptr;
        return 2;
    }
    // A device EDS of the library; on OK its entry of the library's list, or
    // null when the list was empty.
    virtual int RunChooseEds(QRNXML_ELEMENT*& entry)
    {
        entry = nullptr;
        return 2;
    }
    // The FTP dialog in the mode (kFtpDialog...) over the fields.
    virtual int RunFtp(int mode, FtpDialogFields& fields) = 0;
    // How many copies of a device to make.
    virtual int RunDuplicate(DuplicateDialogFields& fields)
    {
        (void)fields;
        return 2;
    }
    // How many copies of a tag to make (1 to the maximum).
    virtual int RunDuplicateLocalSlave(quint32& count, quint32 maximum)
    {
        (void)count;
        (void)maximum;
        return 2;
    }
    // Whether to send the configuration's values to the device (choice 0)
    // or take the device's (1) when a synchronisation found a difference.
    virtual int RunSynchroParam(int& choice)
    {
        (void)choice;
        return 2;
    }
};
void SetDeviceDialogService(CDeviceDialogService* service);
CDeviceDialogService* GetDeviceDialogService();

// The device tools' checks and hooks that the entry layer calls.
class CDeviceToolsService
{
public:
    virtual ~CDeviceToolsService() = default;
    // 1 when the channel totals lie inside the channel maxima.
    virtual int CheckChannelBudget(int forSave) = 0;
    // One cycle of the diagnostic mode.
    virtual void OnDiagnosticCycle() = 0;
};
void SetDeviceToolsService(CDeviceToolsService* service);
int CheckChannelBudget(int forSave);
void RunDiagnosticCycle();

// 1 while a worker thread of the online pages has an explicit request on
// the network, else 0. The worker sets it; the diagnostic mode, on the
// interface thread, leaves its cycle out meanwhile.
extern std::atomic<int> g_bExpMsgBusy;
