#pragma once
// Every modal run of a console dialog goes through one runner: the program
// runs the dialog's own event loop, tests answer the dialog instead.

class QDialog;

class DialogRunner
{
public:
    virtual ~DialogRunner() = default;
    // Runs the dialog modally: QDialog::Accepted or QDialog::Rejected.
    virtual int Run(QDialog& dialog) = 0;
};

// The dialog's own modal loop.
class QtDialogRunner final : public DialogRunner
{
public:
    int Run(QDialog& dialog) override;
};
