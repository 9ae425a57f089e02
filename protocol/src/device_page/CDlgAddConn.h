#pragma once
// "Select the connection to add" (dialog 280): the connections of the
// owner's EDS file (a device or a module) that it may still get. A device
// that is no generic one offers each connection once (a symbolic path may
// be added again); a generic device gets one status and one other
// connection; the generic display-all and advanced generic devices take
// any connection again. A rack-optimized connection (I/O types 63 and 64)
// is offered only to an owner without configured connections, and the
// adapter's (64) only while another module of its chassis takes part in
// rack optimization. The list preselects the last rack-optimized
// connection, else the first exclusive owner, else the first.

#include "CDeviceDialog.h"

class CAppParamGroup;
class CUserParamConnection;
class QListWidget;

class CDlgAddConn : public CDeviceDialog
{
public:
    static constexpr unsigned kDialogId = 280;
    static constexpr unsigned kListId = 11142;

    explicit CDlgAddConn(QWidget* parent = nullptr);
    ~CDlgAddConn() override;

    // Set by the creator before the dialog runs.
    CAppParamGroup* m_pOwner = nullptr;
    CAppParamGroup* m_pChassis = nullptr;
    CAppParamGroup* m_pDevice = nullptr;
    // The index chosen in the list, and its connection (null: none).
    int m_nSelection = -1;
    CUserParamConnection* m_pResult = nullptr;

    // Fills the list from the owner.
    void OnInitDialog() override;
    // The chosen connection into the result, and the dialog accepted.
    void OnOK();

    QListWidget* GetList() const { return m_pList; }

private:
    bool Offered(CUserParamConnection* connection, int kind, int statusConfigured, int otherConfigured);

    QListWidget* m_pList;
};
