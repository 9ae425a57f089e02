#pragma once
// The "EDS File" page: the identity and capacity data that the device's EDS
// file gave the node, as a tree ("name : value" for values), and a button
// that opens a copy of the EDS file in the desktop's text viewer for
// reading or printing. The copy lies in the library's "temp" folder.

#include "CHelpPage.h"

#include <QString>

class CAppParam;
class CAppResources;
class QTreeWidget;
class QTreeWidgetItem;

class CPageEDSInfo : public CHelpPage
{
public:
    static constexpr unsigned kDialogId = 13606;
    static constexpr unsigned kTreeId = 13605;
    static constexpr unsigned kViewButtonId = 11113;
    static constexpr unsigned kUnusedTextId = 13515;
    // Each item's parameter (a CAppParam* as quintptr).
    static constexpr int kParamRole = 0x0100;

    CPageEDSInfo();
    CPageEDSInfo(CAppParam* node, CAppResources* resources);
    ~CPageEDSInfo() override;

    int OnInitDialog() override;
    // "View or Print EDS File ...".
    void OnViewEds();

    // Whether a child of that key is shown: one of the EDS keywords, or a
    // key holding "TSPEC", "ENETQCO" or "ENETQCT" (case aside).
    static bool IsShownKey(const QString& key);
    // The copy's name of an EDS file name ("Adapter.eds" gives
    // "ADAPTER.txt"); empty for a name that is no plain file name.
    static QString PreviewName(const QString& fileName);
    // The copy of the node's EDS file the last view made.
    QString GetPreviewPath() const { return m_strPreviewPath; }

    QTreeWidget* GetTree() const;

private:
    void BuildControls();
    void InsertNode(CAppParam* node, QTreeWidgetItem* parent);
    QString ItemLabel(CAppParam* node);

    CAppParam* m_pNode = nullptr;
    CAppResources* m_pResources = nullptr;
    QString m_strPreviewPath;
};
