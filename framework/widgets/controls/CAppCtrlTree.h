#pragma once
// The tree of the control family: items found by a string key, item data,
// texts and icons given by the link on demand in call-back mode, and the
// kind of the last change (properties or selection) for the link to read.

#include "CAppCtrlLink.h"
#include "CAppLnkWnd.h"
#include "CAppRuntimeClass.h"
#include "KORVO_Kel_export.h"

#include <QHash>
#include <QTreeWidget>

class CAppImageList;
class CAppResources;

class KORVO_KEL_EXPORT CAppCtrlTree : public QTreeWidget, public kel::widgets::CtrlLink
{
    KEL_DECLARE_ROOT_DYNCREATE(CAppCtrlTree)

public:
    // Where new items go among their siblings.
    enum InsertAfter { TVI_LAST = 0, TVI_FIRST = 1, TVI_SORT = 2 };
    // The longest item text the link may give, in characters.
    static constexpr int kTextBufferSize = 260;

    explicit CAppCtrlTree(int callbackMode = 0, InsertAfter insertAfter = TVI_LAST);
    ~CAppCtrlTree() override;

    // Null when the item cannot be made. A non-empty key finds the item
    // from then on (replacing an older item of that key).
    QTreeWidgetItem* AddItem(quint32 value, const QString& key, QTreeWidgetItem* parent, const QString& text,
                             int image);
    QTreeWidgetItem* FindNode(const QString& key) const;
    // Selects the item of the key when there is one; the tree gets the
    // focus in any case.
    QTreeWidgetItem* SelectNode(const QString& key);
    // With recursive, every child subtree first.
    void ExpandNode(QTreeWidgetItem* item, int recursive);
    QTreeWidgetItem* GetNextItem(QTreeWidgetItem* item) const;
    QTreeWidgetItem* GetPreviousItem(QTreeWidgetItem* item) const;
    // A null item stands for the current item; none gives 0.
    quint32 GetValue(QTreeWidgetItem* item = nullptr) const;
    void SetValue(quint32 value, QTreeWidgetItem* item = nullptr);
    void SetText(const QString& text, QTreeWidgetItem* item = nullptr);
    // The object an item stands for (a link's parameter); null when none
    // was given.
    static void SetItemPtr(QTreeWidgetItem* item, void* object);
    static void* GetItemPtr(const QTreeWidgetItem* item);
    void SetImageIndex(int image, QTreeWidgetItem* item);
    // The pictures of the image indexes (null: none).
    void SetImageList(CAppImageList* images);
    CAppImageList* GetImageList() const { return m_pImageList; }
    QTreeWidgetItem* GetCurrentItem() const { return m_hCurrentItem; }
    int SetCurrentItem(QTreeWidgetItem* item);
    void RemoveAll();
    void SetMaxLevel(quint32 level) { m_dwMaxLevel = level; }
    quint32 GetMaxLevel() const { return m_dwMaxLevel; }
    void SetOnChangeType(CAppLnkWnd::EN_OPERATION_TYPE type) { m_OnChangeType = type; }
    CAppLnkWnd::EN_OPERATION_TYPE GetOnChangeType() const { return m_OnChangeType; }
    // A properties request: change kind 0, reported to the link.
    void OnProperties();
    int IsCallbackMode() const { return m_bCallbackMode; }
    // What an item shows: in call-back mode asked from the link.
    QString ItemText(const QTreeWidgetItem* item) const;
    QIcon ItemIcon(const QTreeWidgetItem* item) const;
    // An item going away leaves the key map.
    void ForgetItem(const QTreeWidgetItem* item, const QString& key);

    void PreSubclassWindow() override;

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void startDrag(Qt::DropActions supportedActions) override;

private:
    friend class CAppDynamic;
    static void _ResourcesInit(CAppResources* resources);

    void OnSelectionChanged(QTreeWidgetItem* current);
    void InsertItem(QTreeWidgetItem* parent, QTreeWidgetItem* item);

    QTreeWidgetItem* m_hCurrentItem = nullptr;
    InsertAfter m_hInsertAfter;
    int m_bCallbackMode;
    quint32 m_dwMaxLevel = 0;
    QHash<QString, QTreeWidgetItem*> m_KeyMap;
    CAppLnkWnd::EN_OPERATION_TYPE m_OnChangeType = CAppLnkWnd::OPERATION_PROPERTIES;
    CAppImageList* m_pImageList = nullptr;
};
