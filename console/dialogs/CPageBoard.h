#pragma once
// The page of the element sheet: the list of the board types the console
// description defines (1 to 254) and the element's IP address. Adding, the
// chosen type's default address fills the address; editing, a changed type
// is reported, and the type "none" deletes the element after a warning.

#include <QWidget>

class CAppInfo;
class CAppMaskAddrCtl;
class MessageBoxes;
class QTreeWidget;

class CPageBoard : public QWidget
{
    Q_OBJECT

public:
    static constexpr unsigned kTemplateId = 157;
    static constexpr unsigned kAddressId = 5408;
    static constexpr unsigned kListId = 5364;
    static constexpr unsigned kGroupId = 5403;

    CPageBoard(const CAppInfo& info, MessageBoxes& boxes, QWidget* parent = nullptr);

    // Fills the controls from the fields (the sheet does it when shown).
    void OnInitDialog(bool diagnosticMode);
    // True when the sheet may close with OK.
    bool OnOK();

    QTreeWidget* GetList() const { return m_pList; }
    CAppMaskAddrCtl* GetAddressControl() const { return m_pAddress; }

    quint8 m_bAscending = 1;
    quint32 m_bAdding = 1;
    quint8 m_byType = 0;
    quint32 m_bCreatedOrRemoved = 0;
    quint32 m_bTypeChanged = 0;
    quint8 m_abyAddress[4] = {0, 0, 0, 0};

private:
    void FillList();
    void OnSelectionChanged();
    void SetAddress(const quint8 (&address)[4]);
    bool ReadAddress(quint8 (&address)[4]) const;

    const CAppInfo& m_info;
    MessageBoxes& m_boxes;
    CAppMaskAddrCtl* m_pAddress = nullptr;
    QTreeWidget* m_pList = nullptr;
};

// The four numbers of a "%lu.%lu.%lu.%lu" text, each at most 255; false
// otherwise.
bool ParseDefaultAddress(const QString& text, quint8 (&address)[4]);
