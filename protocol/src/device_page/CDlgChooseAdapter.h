#pragma once
// "Choose Network Adapter" (dialog 321): the host's IPv4 addresses, one
// row each in the system's order (at most 99) with the adapter's name,
// after the row "Automatic" (all adapters, address 0). The check boxes act
// as one choice; the row of the address in use is checked when the dialog
// opens. OK keeps the checked address as the selected adapter, writes it
// to option.ini of the EDS library folder (section "Option", key
// "IP_ADDRESS") and, when it changed, restarts the online session on it
// (in diagnostic mode it only says that the next online command takes it).

#include "CDeviceDialog.h"
#include <QList>
#include <QString>

#include <functional>

class QTreeWidget;
class QTreeWidgetItem;

// One address of an adapter; the address in network order.
struct AdapterEntry
{
    quint32 address = 0;
    QString name;
};

// Where the adapters come from: false when the system gives no list.
using AdapterLister = std::function<bool(QList<AdapterEntry>& entries)>;
// Tests give their own; an empty one puts the system's back.
void SetAdapterLister(const AdapterLister& lister);
// The system's adapters.
bool ListSystemAdapters(QList<AdapterEntry>& entries);

// What the dialog asks of the online session when the adapter changed.
class CAdapterSessionControl
{
public:
    virtual ~CAdapterSessionControl() = default;
    virtual int IsOnline() = 0;
    virtual int GoOffline() = 0;
    virtual int GoOnline() = 0;
};
// Tests give their own; null puts the library's online session back.
void SetAdapterSessionControl(CAdapterSessionControl* control);

class CDlgChooseAdapter : public CDeviceDialog
{
public:
    static constexpr unsigned kDialogId = 321;
    static constexpr unsigned kListId = 11214;
    static constexpr int kMostAddresses = 99;

    explicit CDlgChooseAdapter(QWidget* parent = nullptr);
    ~CDlgChooseAdapter() override;

    // One per row: row 0 is address 0 ("Automatic").
    QList<quint32> m_Addresses;
    int m_nCheckedRow = -1;
    quint32 m_dwPreviousAddress = 0;

    void OnInitDialog() override;
    // False when no row is checked (the dialog stays).
    bool OnOK();

    QTreeWidget* GetList() const { return m_pList; }

private:
    void AddRow(const QString& address, const QString& name, quint32 value);
    void OnItemChanged(QTreeWidgetItem* item);
    void CheckRow(int row);
    void SaveChoice(quint32 address);
    void TakeChange(quint32 address);

    QTreeWidget* m_pList;
    int m_bFilling = 0;
};
