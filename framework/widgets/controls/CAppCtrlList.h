#pragma once
// The parameter list of the link windows: rows of parameters whose every
// user action goes to the link with an operation type, the in-place
// registers through which the link and a cell editor exchange the edited
// value, and the cell editors the link asks for (drop-down list, string or
// numeric edit, address control). Check, select, disabled and read-only
// modes, and an optional "..." button with a Properties/Edit menu.

#include "CAppCtrlLink.h"
#include "CAppInPlaceOwner.h"
#include "CAppLnkWnd.h"
#include "CAppToolsType.h"
#include "CAppVariant.h"
#include "CListCtrlStyled.h"
#include "KORVO_Kel_export.h"

#include <QByteArray>
#include <QPointer>
#include <QStringList>

class QMenu;

class KORVO_KEL_EXPORT CAppCtrlList : public CListCtrlStyled,
                                      public CAppInPlaceOwner,
                                      public kel::widgets::CtrlLink
{
    KEL_DECLARE_DYNCREATE(CAppCtrlList)

public:
    explicit CAppCtrlList(int withOptionButton = 0);
    ~CAppCtrlList() override;

    // Throws "InsertColumn error" when the column cannot be added.
    void AddColumn(const QString& title);
    // The row's index, or -1 when it did not land at the end.
    int AddItem(quintptr userData, const QString& text, int image);
    void RemoveItem(int row);
    // The current index is kept for a refill, except for a list of one row.
    void RemoveAll();
    int GetCount() const { return GetItemCount(); }
    int GetColumnCount() const;
    int GetCurrentItem() const { return m_nCurrentItem; }
    int SetCurrentItem(unsigned row);
    int GetNextItem(unsigned row) const;
    int GetPreviousItem(unsigned row) const;
    // Row -1 is the current row; none: 0, and nothing set.
    quintptr GetValue(int row = -1) const;
    void SetValue(quintptr value, int row = -1);
    void SetText(const QString& text, int row, int column);
    void SetImageIndex(unsigned image, int row = -1);
    // Column 1 of every parameter row shows its value again; every column
    // is sized.
    void UpdateValues();

    void SetModeCheck(int on);
    void SetModeSelect(int on);
    void SetModeDisable(int on);
    void SetModeEditInPlace(int on) { m_bEditInPlace = on; }
    int IsModeCheck() const { return m_bCheckMode; }
    int IsModeDisable() const { return m_bDisableMode; }
    int IsReadOnly() const { return m_bReadOnly; }

    void SetOnChangeType(CAppLnkWnd::EN_OPERATION_TYPE type) { m_OnChangeType = type; }
    CAppLnkWnd::EN_OPERATION_TYPE GetOnChangeType() const { return m_OnChangeType; }
    void SetInPlaceRow(int row) { m_nInPlaceRow = row; }
    int GetInPlaceRow() override { return m_nInPlaceRow; }
    void SetInPlaceColumn(int column) { m_nInPlaceColumn = column; }
    int GetInPlaceColumn() const { return m_nInPlaceColumn; }
    void SetInPlaceValue(const QString& value) { m_strInPlaceValue = value; }
    QString GetInPlaceValue() const { return m_strInPlaceValue; }
    void SetInPlaceArray(const QByteArray& bytes) { m_InPlaceBytes = bytes; }
    QByteArray GetInPlaceArray() const { return m_InPlaceBytes; }
    void SetInPlaceBase(unsigned base) override { m_InPlaceBase = base; }
    unsigned GetInPlaceBase() override { return m_InPlaceBase; }

    // Asks the link to edit the cell; a row out of view leaves the list
    // through the link (PrevCtrl for row 0 and less, else NextCtrl).
    int EditSubItem(int row, int column);
    // The editor's result: non-zero when the link stored it.
    int EndCurrentEdit(const QString& value) override;
    // Tab (Shift: backwards) to the next cell the link edits.
    void OnEditInPlaceTab() override;
    void OnExitInPlaceControl();
    bool EnsureColumnVisible(int column, bool partialOK);
    // 1 with the row and column under the point, only on the current row.
    int HitTestEx(const QPoint& point, int& row, int& column);

    // The cell editors over the in-place cell.
    void ShowCombo(const QStringList& entries, int selected);
    void ShowEditString(unsigned maxLength);
    void ShowEditNumeric(unsigned bases, unsigned base, const CAppVariant& value, const QString& defaultText,
                         unsigned options);
    void ShowAddressEdit(const QByteArray& bytes, int parts, wchar_t separator, const QString& format,
                         int limit);
    // The editor open over a cell, or null.
    QWidget* GetInPlaceEditor() const { return m_pEditor; }
    COptionButton* GetOptionButton() const { return m_pOptionButton; }
    QMenu* GetMenu() const { return m_pMenu; }
    void PopupMenu();
    // A menu command (Properties or Edit).
    void OnCommand(unsigned command);

    void PreSubclassWindow() override;

    // What the cell editors ask of their owner.
    void SelectInPlaceRow(int row) override;
    int GetStringWidth(const QString& text) override;
    void ClearInPlaceEditor() override { m_pEditor = nullptr; }
    QWidget* GetOwnerWindow() override { return this; }
    void SetInPlaceData(const QByteArray& bytes) override { m_InPlaceBytes = bytes; }

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void startDrag(Qt::DropActions supportedActions) override;

private:
    friend class CAppDynamic;
    static void _ResourcesInit(CAppResources* resources);

    bool Inert() const { return m_bDisableMode && m_bReadOnly; }
    void ApplyColours();
    void OnCurrentChanged(QTreeWidgetItem* current);
    void OnProperties();
    void ToggleCheck();
    void SizeColumn(int column);
    void SizeAllColumns();
    void EndActivation();
    // The rectangle of the in-place cell for an editor, or an empty one
    // when the column is hidden or narrower than the least width.
    QRect EditorRect(int leastWidth);
    void Widen(int column, int extra);
    void TakeEditor(QWidget* editor);

    int m_bCheckMode = 0;
    int m_bSelectMode = 0;
    int m_bDisableMode = 0;
    int m_bReadOnly = 0;
    int m_nColumns = 0;
    int m_nCurrentItem = -1;
    int m_bWithOptionButton;
    QPointer<COptionButton> m_pOptionButton;
    QMenu* m_pMenu = nullptr;
    CAppLnkWnd::EN_OPERATION_TYPE m_OnChangeType = CAppLnkWnd::OPERATION_PROPERTIES;
    int m_nInPlaceRow = -1;
    int m_nInPlaceColumn = -1;
    QString m_strInPlaceValue;
    QByteArray m_InPlaceBytes;
    unsigned m_InPlaceBase = 0;
    int m_bItemChangingGuard = 0;
    int m_bEditInPlace = 0;
    QPointer<QWidget> m_pEditor;
};
