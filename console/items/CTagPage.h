#pragma once
// A page of the item properties sheet: started once when first shown, its
// data exchanged when it is left and when the sheet ends; a refused value
// shows its message and puts the focus on its field, all its text selected.

#include "ItemUi.h"

#include <QWidget>

class QLineEdit;

class CTagPage : public QWidget
{
    Q_OBJECT

public:
    // Starts the page once.
    void Start();
    bool IsStarted() const { return m_bStarted; }
    // The fields into the members: false when a value is refused.
    virtual bool UpdateData() = 0;
    // The sheet's OK, after every started page's data were taken.
    virtual void OnOK() {}

protected:
    CTagPage(unsigned templateId, const ItemUi& ui, QWidget* parent);
    virtual void OnInitDialog() = 0;
    // Shows the refusal and focuses the field, its text selected.
    bool Refuse(QLineEdit* field, const QString& message) const;
    QLineEdit* MakeEdit(const char* id, const QString& label, bool readOnly = false);

    ItemUi m_ui;

private:
    bool m_bStarted = false;
};
