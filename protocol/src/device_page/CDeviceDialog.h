#pragma once
// The base of the device pages' small dialogs: the designed dialog id as
// the window's objectName, the title, OK ("1") and Cancel ("2"), and the
// two ways to run it, modally or (in tests) shown without a modal loop.
// Both fill the dialog first (OnInitDialog).

#include <QDialog>
#include <QString>

#include <functional>

class QDialogButtonBox;

class CDeviceDialog : public QDialog
{
public:
    CDeviceDialog(unsigned dialogId, const QString& title, QWidget* parent);
    ~CDeviceDialog() override;

    // Fills the dialog from what its creator set.
    virtual void OnInitDialog() = 0;
    // Runs modally: 1 (OK) or 2.
    int DoModal();
    // Shown without a modal loop; result() once it ended.
    void Open();

protected:
    // OK and Cancel: OK runs the action (which accepts or keeps the dialog
    // open), Cancel rejects.
    QDialogButtonBox* MakeButtons(const std::function<void()>& onOk);
};
