#pragma once
// The parameter list of the device pages (device, connection, module and
// simple-list pages): bound straight to a set of parameters and their
// resources, without a link window. One row per parameter (icon, name,
// value, unit); the in-place editor of each row is chosen by the
// parameter's class, and the list checks and stores the edited value
// itself (the class profile's "SYS_VALID" rule, the limits, message 13510
// for a value outside them). After every change it either rebuilds its
// rows or, in notify mode, tells its page through ParamChanged. Space,
// double-click and the menu open the parameters' properties with a
// Previous/Next walk; the selected row's help text goes to the page's
// control 13515.
//
// The in-place editors are the protocol library's builds of the
// framework's controls (CMFCCtrlEditNumeric, CMFCCtrlEditString,
// CMFCMaskAddrCtl) and CUserCtrlCombo; a plain drop-down list edits
// enumerations. Rows' user data is their CAppParam*.

#include "CAppInPlaceOwner.h"
#include "CAppRuntimeClass.h"
#include "CAppVariant.h"
#include "CListCtrlStyled.h"

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QStringList>

#include <functional>

class CAppParam;
class CAppParamGroup;
class CAppResources;
class CAppSheet;
class QComboBox;
class QMenu;

class CMFCCtrlList : public CListCtrlStyled, public CAppInPlaceOwner
{
    Q_OBJECT
    KEL_DECLARE_DYNCREATE(CMFCCtrlList)

public:
    // The id of the page's help text (the editors' and the menu's ids are
    // the styled list's).
    static constexpr unsigned kHelpTextId = 13515;

    // What the page runs after each fill instead of the column sizing (it
    // colours the rows).
    using AfterFill = std::function<void(CMFCCtrlList*)>;

    CMFCCtrlList();
    ~CMFCCtrlList() override;

    // Before PreSubclassWindow: whether the option button is made (1 by
    // default).
    void SetOptionButton(int withButton) { m_bWithOptionButton = withButton; }
    // The window's set-up once it stands on its page: the style, the
    // option button and its menu.
    void PreSubclassWindow();
    // "Name", "Value" and, with withUnit 1, "Unit"; throws "InsertColumn
    // error" when a column cannot be added.
    void SetStandardColumns(int withUnit);

    // Binding (notify mode 0 but for BindArray): the rows' parameters, the
    // resources whose images the rows show, and the after-fill callback.
    // Names are key paths from the node; those that find nothing are
    // skipped. A null child of the group raises "Bad pointer".
    void BindNames(const AfterFill& callback, CAppParam* node, const QStringList& names,
                   CAppResources* resources);
    void BindGroup(const AfterFill& callback, CAppParamGroup* group, CAppResources* resources);
    void BindArray(const AfterFill& callback, const QList<CAppParam*>& params, CAppResources* resources,
                   int notify);
    const QList<CAppParam*>& GetBoundParams() const { return m_BoundParams; }
    CAppResources* GetResources() const { return m_pResources; }
    int IsNotifyMode() const { return m_bNotifyMode; }

    // One row per bound parameter that the modes show; returns 1.
    int BuildRows();
    // The value column of every bound parameter's row again.
    void UpdateValues();

    void SetModeCheck(int on) { m_bCheckMode = on; }
    void SetModeSelect(int on) { m_bSelectMode = on; }
    void SetModeDisable(int on) { m_bDisableMode = on; }
    // Disabled and read-only together (the pages' diagnostic mode).
    void SetReadOnlyMode(int readOnly);
    int IsModeCheck() const { return m_bCheckMode; }
    int IsModeDisable() const { return m_bDisableMode; }
    int IsReadOnly() const { return m_bReadOnly; }

    // Rows; the row index, or -1 when it did not land at the end.
    int AddItem(quintptr userData, const QString& text, int image);
    // The nearest remaining row becomes the current one.
    void RemoveItem(int row);
    void RemoveAll();
    int GetCount() const { return GetItemCount(); }
    int GetColumnCount() const { return m_nColumns; }
    int GetNextItem(int row) const;
    int GetPreviousItem(int row) const;
    void SetImageIndex(int image, int row);
    void SetText(const QString& text, int row, int column);
    bool EnsureColumnVisible(int column, bool partialOK);
    // 1 with the row and column under the point, only on the current row.
    int HitTestEx(const QPoint& point, int& row, int& column);
    // Row -1: the first selected row.
    quintptr GetValue(int row) const;
    void SetValue(quintptr value, int row);
    int GetCurrentItem() const { return m_nCurrentItem; }
    // 0 past the rows; otherwise current, selected, focused and in view.
    int SetCurrentItem(int row);
    int GetFirstSelected() const;
    // The row's parameter, or null (also for row -1).
    CAppParam* GetParam(int row) const;
    int FindParamRow(CAppParam* param) const;

    // In-place editing: 1 when an editor was opened over the cell.
    int EditSubItem(int row, int column);
    // The editor's text: applied, the editor forgotten; always 1.
    int EndCurrentEdit(const QString& text) override;
    // Checks and stores the text as the in-place row's value; 1 when
    // stored, 0 when refused (nothing stored).
    int ApplyInPlaceValue(const QString& text);
    // Tab (Shift: backwards) to the next editable cell; past the ends the
    // focus moves to the page's next (previous) control.
    void OnEditInPlaceTab() override;
    // An open editor applies its value and closes.
    void CloseInPlaceEditor();
    QWidget* GetInPlaceEditor() const { return m_pEditor; }

    // The row's help text into the page's control 13515.
    void ShowHelp(int row);

    // Properties of the selected row with the Previous/Next walk.
    void OnProperties();
    unsigned OpenProperties(CAppParam* param, CAppSheet* sheet, int row);
    int CanOpenProperties(CAppParam* param);

    COptionButton* GetOptionButton() const { return m_pOptionButton; }
    QMenu* GetMenu() const { return m_pMenu; }
    void PopupMenu();
    // A menu command (Properties or Edit).
    void OnCommand(unsigned command);

    // What the in-place editors ask of their owner.
    int GetInPlaceRow() override { return m_nInPlaceRow; }
    int GetInPlaceColumn() const { return m_nInPlaceColumn; }
    void SelectInPlaceRow(int row) override;
    unsigned GetInPlaceBase() override { return m_InPlaceBase; }
    void SetInPlaceBase(unsigned base) override { m_InPlaceBase = base; }
    int GetStringWidth(const QString& text) override;
    void ClearInPlaceEditor() override { m_pEditor = nullptr; }
    QWidget* GetOwnerWindow() override { return this; }
    void SetInPlaceData(const QByteArray& bytes) override { m_InPlaceBytes = bytes; }
    QByteArray GetInPlaceData() const { return m_InPlaceBytes; }

signals:
    // Notify mode: the parameter of the row was changed.
    void ParamChanged(CAppParam* param, int row);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    friend class CAppDynamic;
    static void _ResourcesInit(CAppResources* resources);

    bool Inert() const { return m_bDisableMode && m_bReadOnly; }
    void Bind(const AfterFill& callback, const QList<CAppParam*>& params, CAppResources* resources,
              int notify);
    // The value column's text of a parameter.
    QString ValueText(CAppParam* param) const;
    int RowImage(CAppParam* param) const;
    void AfterRows();
    void SizeColumn(int column);
    void SizeAllColumns();
    void OnCurrentChanged(QTreeWidgetItem* current);
    // The rectangle of the in-place cell in the viewport, or an empty one.
    QRect EditorRect(int leastWidth);
    void Widen(int column, int extra);
    bool OpenEditor(CAppParam* param);
    void ShowEditNumeric(unsigned bases, unsigned base, const CAppVariant& value, const QString& defaultText,
                         unsigned limit);
    void ShowEditString(unsigned limit);
    // The in-place cell widened for a combo, or an empty rectangle.
    QRect ComboCell();
    // The combo as the open editor, over the viewport, with its id.
    void AdoptCombo(QComboBox* combo);
    // The filled combo over the cell, shown and focused.
    void PlaceCombo(QComboBox* combo, const QRect& cell);
    void ShowCombo(const QStringList& entries, int selected);
    void ShowNumAndEnum(CAppParam* param);
    void ShowAddressEdit(CAppParam* param);
    // After a stored value: the page told or the rows rebuilt.
    void AfterChange(CAppParam* param, int row);
    void SelectAndFocus(int row);
    void WalkProperties(int row);

    int m_bCheckMode = 0;
    int m_bSelectMode = 0;
    int m_bDisableMode = 0;
    int m_bReadOnly = 0;
    int m_nColumns = 0;
    int m_bWithOptionButton = 1;
    QPointer<COptionButton> m_pOptionButton;
    QMenu* m_pMenu = nullptr;
    int m_nInPlaceRow = -1;
    int m_nInPlaceColumn = -1;
    QByteArray m_InPlaceBytes;
    unsigned m_InPlaceBase = 0;
    int m_bItemChangingGuard = 0;
    CAppResources* m_pResources = nullptr;
    QList<CAppParam*> m_BoundParams;
    AfterFill m_AfterFill;
    int m_bNotifyMode = 0;
    QPointer<QWidget> m_pEditor;
    int m_nCurrentItem = -1;
};
