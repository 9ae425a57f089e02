#pragma once
// What the two item name dialogs share: the name edit (1006) under its
// label (5285), the choice of single items (5284) or one array (5283), the
// buttons OK (1007), Cancel and Help, and the checks of a name or of a
// pattern whose '*' stands for each item's number.

#include "ItemUi.h"

#include <QDialog>

class CInterfaceTag;
class QLineEdit;
class QLabel;
class QRadioButton;
class QVBoxLayout;
struct st_module;
struct st_topic;

class CItemNameDlg : public QDialog
{
    Q_OBJECT

public:
    enum Mode { kSingle = 0, kArray = 1 };
    // A '*' counts among this many first characters of a name.
    static constexpr int kStarScan = 240;

    st_topic* m_pDevice = nullptr;
    st_module* m_pModule = nullptr;
    QString m_strName; // the accepted name or pattern
    quint32 m_nDirection = 0;
    int m_nCount = 0; // the selected bits or bytes
    int m_nFirst = 0; // the first selected row
    CInterfaceTag* m_pItems = nullptr;
    QString m_strEdit;
    int m_nMode = kSingle;

    QLineEdit* GetNameEdit() const { return m_pEdit; }

protected:
    CItemNameDlg(unsigned templateId, const ItemUi& ui, QWidget* parent);
    // Builds the rows above the name and the buttons below it.
    void BuildLayout(QWidget* above);
    void StartName();
    // Widgets to members, members to widgets.
    void ReadData();
    void ShowData();
    QString Root() const;

    // An array or a lone item's name: no '*', not used in the device.
    bool AcceptsSingleName(const QString& text) const;
    // A pattern for `count` items numbered from `first`: it has a '*' and
    // every name it makes is short enough and unused.
    bool AcceptsPattern(const QString& text, int first, int count) const;
    // The interface's name rules, '*' allowed.
    bool CheckNameRules(const QString& text) const;
    bool CheckNameLength(const QString& name) const;
    void Refuse(unsigned textId) const;

    virtual void OnOK() = 0;

    ItemUi m_ui;
    QLineEdit* m_pEdit = nullptr;
    QLabel* m_pLabel = nullptr;
    QRadioButton* m_pSingle = nullptr;
    QRadioButton* m_pArray = nullptr;
};
