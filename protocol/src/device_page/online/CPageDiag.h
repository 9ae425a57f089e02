#pragma once
// The "Diagnostic" page of a device's, chassis module's or local slave's
// sheet in diagnostic mode: a tree of the node's connections, the list of
// the selected connection's diagnostic values with its status text, and the
// input and output data of a connection, refreshed every 500 ms while the
// page is active. Every value comes from the scanner module through the
// diagnostics client; the page never writes the configuration.

#include "CHelpPage.h"
#include "ConfDataIndex.h"
#include "DiagRecord.h"

#include <QIcon>
#include <QString>

#include <memory>
#include <vector>

class CAppParam;
class CAppParamGroup;
class CAppResources;
class CGridCtrl;
class CMFCCtrlList;
class QAbstractButton;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;
struct CipProbeDiagInOut;
struct CipProbeDiagStat;

class CPageDiag : public CHelpPage
{
public:
    static constexpr unsigned kDialogId = 20151;
    static constexpr int kTimerId = 1475;
    static constexpr int kPeriodMs = 500;
    static constexpr quint16 kDataRoom = 1400;

    // Tree images: a device or module, a connection (or the local slave,
    // or the leaf without connection), "IO Data".
    enum Image { kImageDevice = 0, kImageConnection = 1, kImageIoData = 6 };

    CPageDiag(CAppParam* node, CAppResources* resources);
    ~CPageDiag() override;

    int OnInitDialog() override;
    int OnSetActive() override;
    int OnKillActive() override;
    void StopRunningWork() override;
    // One tick of the refresh timer.
    void OnTimer(int timerId);

    void OnSelChangedTree();
    void OnResetCounters();
    void OnRefreshCounters();
    void OnEnableConnection();
    void OnDisableConnection();

    int GetMode() const { return m_nMode; }
    bool IsTimerRunning() const { return m_nTimerId != 0; }
    quint32 GetRefreshCount() const { return m_dwRefreshCount; }
    int IsConfDataIndexLoaded() const { return m_bIndexLoaded; }
    // 1 and the value when the id is in the configuration index, else 0.
    int FindConfDataEntry(quint16 id, quint16& value) const;
    // The diagnostic list group the list shows (the page's own copy).
    CAppParamGroup* GetDiagList() const { return m_pDiagList.get(); }
    int GetConnectionSwitchState() const { return m_nSwitchState; }

    // The diagnostic scanner's output grid: the bytes of the last read
    // (length 0 after a failed one) in the base of the "Hexa" box, marked
    // cells left as typed.
    void UpdateGrid(quint16 length, CGridCtrl* grid, const quint8* bytes, QAbstractButton* hexa);
    // 1 and the byte when the cell text is one in the grid's base, else 0.
    int ValidateCell(const QString& text, quint8& value);
    void OnHexa();
    void OnSetOutputValues();
    void OnOutputDismiss();
    quint16 GetOutputLength() const { return m_wOutputLength; }

    static bool IsDiagHeadingKey(const QString& key);
    QString BuildStatusText(const DiagRecordBytes& record) const;

private:
    QWidget* control(unsigned id) const;
    template <typename T> T* controlAs(unsigned id) const { return dynamic_cast<T*>(control(id)); }
    void showControls(std::initializer_list<unsigned> ids, bool visible);
    bool isDiagnosticScanner() const;
    void connectSignals();

    void fixMode();
    // The frames of the tree's image strip, and an item's image by its
    // number.
    void loadTreeImages();
    void setImage(QTreeWidgetItem* item, Image image) const;
    void BuildTree();
    void BuildDeviceTree();
    void BuildModuleTree();
    void BuildDeviceConnectionTree();
    void BuildLocalSlaveTree();
    QTreeWidgetItem* addTopItem(CAppParam* node);
    void AddConnectionItems(QTreeWidgetItem* item, CAppParamGroup* owner);
    void AddNoConnectionItem(QTreeWidgetItem* item);
    void selectFirstConnection();
    void UpdateControls();
    void ResetConnectionSwitch();
    void LoadConfDataIndex();
    CGridCtrl* outputGrid() const;
    bool isHexa() const;
    void SetUpGrid();
    void ConvertGridBase();
    // The output bytes of the grid's cells; 0 (after message 11217) at the
    // first cell that is no byte.
    int BuildOutputBytes(QByteArray& bytes);

    int selectedImage() const;
    CAppParam* GetSelectedConnectionParam() const;
    // 1 and the id of the request node; 0 when it has none (after message
    // 11666 for a local slave without GEN_CONN_ID).
    int GetSelectedConnectionId(quint16& id) const;
    QString selectedConnectionName() const;

    void RefreshCounters();
    void RefreshIoData();
    void RefreshIoDirection(bool output);
    void RefreshStatus();
    void ClearCounterValues();
    void writeRecordValues(const DiagRecordBytes& record);
    void SetDiagValue(const QString& key, const QString& text);
    void SetStatusText(const QString& text);
    void ShowTruncationWarning();
    quint32 theoreticalPackets(const DiagRecordBytes& record) const;
    bool realPackets(quint32 sum, quint32& value);
    void forgetPacketSamples();
    void DiagListCallback(CMFCCtrlList* list);

    bool ReadConnectionStat(DiagRecordBytes& record);
    bool ReadLocalSlaveStat(DiagRecordBytes& record);
    bool readStat(DiagRecordBytes& record);
    using StatRequest = uint32_t (*)(uint32_t, uint16_t, CipProbeDiagStat*, uint16_t*, uint8_t*, uint32_t*);
    bool requestStat(StatRequest request, quint16 id, DiagRecordBytes& record, quint32& status, quint8& cip);
    bool ReadConnectionData(bool output, CipProbeDiagInOut& io);
    bool ReadLocalSlaveData(bool output, CipProbeDiagInOut& io);
    void reportFailure(const QString& text, bool toStatus = false);

    CAppParam* m_pNode = nullptr;
    CAppResources* m_pResources = nullptr;
    CAppParamGroup* m_pDevice = nullptr;
    CAppParamGroup* m_pChassis = nullptr;
    int m_nMode = 0;
    int m_nTimerId = 0;
    QTimer* m_pTimer = nullptr;
    bool m_bRefreshing = false;
    bool m_bWasChecked = true;
    std::unique_ptr<CAppParamGroup> m_pDiagList;
    std::vector<QIcon> m_treeImages;
    quint16 m_wOutputLength = 0;
    quint16 m_wInputLength = 0;
    quint32 m_dwSampleA = 0xFFFFFFFF;
    quint32 m_dwSampleB = 0xFFFFFFFF;
    int m_nSampleToggle = 1;
    quint32 m_dwModuleIp = 0;
    quint32 m_dwRefreshCount = 0;
    int m_bIndexLoaded = 0;
    ConfDataIndex m_ConfDataIndex;
    int m_nSwitchState = 2;
    int m_nPreviousSwitch = 2;
};

// Registers the page's dialog template (every page makes sure of it, so
// that a page never stands without its controls). InstallOnlinePages adds
// the factories "CPageDiag" and "CPageOnlineAddress", the templates of the
// other online pages and the registrations of the online link pages. The
// framework keeps the templates' builders, which live in this library: the
// library takes them back before it is unloaded.
void RegisterDiagPageTemplate();
void InstallOnlinePages();
void UninstallOnlinePages();
