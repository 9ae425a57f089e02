#pragma once
// The host of the program: Qt's message boxes, file dialogs and menus, and
// each dialog's own modal loop.

#include "ConfigManagerHost.h"

class QtConfigManagerHost final : public ConfigManagerHost
{
public:
    int ShowMessage(QWidget* owner, const QString& text, const QString& caption, unsigned style) override;
    int RunDialog(QDialog& dialog) override;
    QString SaveFileName(QWidget* owner, const QString& initialName) override;
    QString OpenFileName(QWidget* owner, const QString& filter) override;
    QAction* PopupMenu(QMenu& menu, const QPoint& globalPosition) override;

    // A filter of the platform's form ("a (*.x)|*.x|b|*.y||") as Qt's
    // ("a (*.x);;b (*.y)").
    static QString QtFilter(const QString& platformFilter);
};
