#pragma once
// The item browser's boxes and file dialog, shown with Qt over the
// program's active window.

#include "ItemBrowserHost.h"

class QtItemBrowserHost final : public ItemBrowserHost
{
public:
    int ShowMessage(const QString& text, const QString& caption, unsigned style) override;
    QString OpenFileName(const QString& filter, const QString& defaultExtension) override;
};

// The filter of a platform file dialog ("name (*.x)|*.x|...||") as Qt's
// name filters ("name (*.x)").
QString QtNameFilters(const QString& platformFilter);
