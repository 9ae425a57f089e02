#pragma once
// The "Chassis" page of a modular device: the chassis chosen among those
// the device's EDS names and the device library holds, one row per slot of
// it, and the modules the chassis accepts placed into its slots (by the
// add button, a double click, Insert or dragging them onto the slot list),
// moved to the previous or next legal place and removed. The page keeps the
// device's chassis group in step: one module entry per slot, empty or a
// part of a placed module. Online it reads and writes the chassis size of
// the real device.
//
// Dragging runs on the page's own mouse grab, from a press and move on the
// available list to the release over the slot list: no drag loop of the
// platform, so it works the same offscreen.

#include "CHelpPage.h"

#include <QCursor>
#include <QList>
#include <QPoint>
#include <QString>

class CAppParam;
class CAppParamGroup;
class CAppResources;
class CSlotListTable;
class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;
class QTreeWidget;
class QTreeWidgetItem;
struct QRNXML_ELEMENT;

class CPageChassis : public CHelpPage
{
public:
    static constexpr unsigned kDialogId = 20145;
    // Control ids of the dialog.
    enum : unsigned {
        IDC_AVAILABLE = 11132,
        IDC_CONFIGURED = 11133,
        IDC_CHASSIS = 11134,
        IDC_REMOVE = 11135,
        IDC_NEXT = 11136,
        IDC_PREVIOUS = 11137,
        IDC_ADD = 11139,
        IDC_SET_SIZE = 11146,
        IDC_GET_SIZE = 11147,
        IDC_CONFIGURED_SIZE = 11157,
        IDC_READ_SIZE = 11158,
    };
    // The drag cursors: a drop allowed, a drop refused.
    enum : int { kCursorDrop = 105, kCursorNoDrop = 106 };

    CPageChassis();
    CPageChassis(CAppParam* device, CAppResources* resources);
    ~CPageChassis() override;

    int OnInitDialog() override;
    int OnSetActive() override;
    int UpdateData(int save) override;

    // Set by the chassis-only sheet before the page is shown.
    void SetChassisOnlyMode(int chassisOnly) { m_bChassisOnly = chassisOnly; }
    int IsChassisOnlyMode() const { return m_bChassisOnly; }

    // The handlers of the page's controls.
    void OnChassisChosen();
    void OnAdd();
    void OnRemove();
    void OnMoveNext();
    void OnMovePrevious();
    void OnBeginDrag();
    void OnGetChassisSize();
    void OnSetChassisSize();
    // The enabled state of the four module buttons.
    void UpdateButtons();

    CAppParamGroup* GetChassisGroup() const { return m_pChassis; }
    int IsDragging() const { return m_bDragging; }
    int GetDropRow() const { return m_nDropRow; }
    // The drag cursor last shown (kCursorDrop, kCursorNoDrop), 0 before.
    int GetDragCursor() const { return m_nDragCursor; }
    QString GetConfiguredSizeText() const { return m_strConfiguredSize; }
    QString GetReadSizeText() const { return m_strReadSize; }

    // The placement search: the connecting slot the module of the element
    // (offset c, width w) takes when the wanted connecting slot is p; -1
    // (after its message) when there is no legal place.
    int FindPlace(int wanted, int offset, int width, QRNXML_ELEMENT* element);
    // Whether the slot is one the element may connect through in the chosen
    // chassis.
    bool IsLegalSlot(QRNXML_ELEMENT* element, int slot) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    template <typename T> T* control(unsigned id) const;
    void ConnectControls();
    void ShowSizeControls(bool visible);
    void SetModuleButtonsEnabled(bool enabled);

    // The chassis and its slot rows.
    void InitChassis();
    void FillChassisChoices(const QString& currentFile);
    QRNXML_ELEMENT* ChosenChassis() const;
    QString ChosenChassisFile() const;
    void WriteSlotRows(const QStringList& texts, int count);
    void InitNewChassis();
    void LoadConfiguredModules();
    void StoreChassisIdentity();
    void ShrinkTo(int count);
    void DropRefusedModules();
    void DropRackOptimizationWithoutModule();
    bool HoldsDeviceEds() const;
    void EmptyRow(int row);
    void EmptyOtherParts(int row);
    void RemoveEntry(CAppParamGroup* entry);

    // The modules and their places.
    void FillAvailableModules();
    QTreeWidgetItem* SelectedAvailable() const;
    int SelectedRow() const;
    int RowCount() const;
    CAppParamGroup* RowEntry(int row) const;
    QString RowText(int row) const;
    bool IsFreeRow(int row) const;
    bool HasFreeRow() const;
    bool IsRunAt(int first, int width) const;
    int FirstRunFrom(int from, int to, int offset, int width) const;
    QList<QRNXML_ELEMENT*> AvailableElements(const QString& fileName) const;
    QRNXML_ELEMENT* AvailableElement(const QString& fileName) const;
    QRNXML_ELEMENT* LibraryElement(CAppParamGroup* entry) const;
    QRNXML_ELEMENT* MoveElement(CAppParamGroup* entry) const;
    void PlaceElement(QRNXML_ELEMENT* element);
    int FindMoveTarget(int row, bool next);
    bool FitsAt(int first, int width, int offset, int identity, QRNXML_ELEMENT* element) const;
    void Move(bool next);
    void ClearDropSelection();
    void DragMoveTo(const QPoint& globalPosition);
    void DropAt(const QPoint& globalPosition);
    bool IsOverConfigured(const QPoint& globalPosition) const;
    void ShowDragCursor(int cursorId);

    quint32 DeviceAddress() const;

    CAppParam* m_pDevice = nullptr;
    CAppResources* m_pResources = nullptr;
    CAppParamGroup* m_pChassis = nullptr;
    QRNXML_ELEMENT* m_pDeviceEntry = nullptr;
    CSlotListTable* m_pSlotList = nullptr;
    int m_bChassisOnly = 0;
    int m_nPreviousChoice = -1;
    int m_bDragging = 0;
    int m_bDropping = 0;
    int m_nDropRow = -1;
    int m_nDragCursor = 0;
    QPoint m_pressPosition;
    int m_bPressed = 0;
    QCursor m_dropCursor;
    QCursor m_noDropCursor;
    QString m_strConfiguredSize;
    QString m_strReadSize;
};

// The dialog templates of the chassis page and the module page, and their
// factories "CPageChassis" and "CPageGeneralModule".
void InstallChassisPages();
void UninstallChassisPages();
