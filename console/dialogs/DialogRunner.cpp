// The modal loop of the program.

#include "DialogRunner.h"

#include <QDialog>

int QtDialogRunner::Run(QDialog& dialog)
{
    return dialog.exec();
}
