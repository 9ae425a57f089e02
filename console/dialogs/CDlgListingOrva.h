#pragma once
// The listing dialog: previews or prints "protocol configuration.lst" of
// the configuration folder. Preview opens it with the desktop's viewer;
// Print hands it to the print program (KORVO_PRINT_PROGRAM, default lp).
// The file's path is always one argument, never part of a command line.

#include <QDialog>

#include <functional>

class MessageBoxes;

class CDlgListingOrva : public QDialog
{
    Q_OBJECT

public:
    static constexpr unsigned kTemplateId = 2026;
    static constexpr unsigned kPreviewId = 1004;
    static constexpr unsigned kPrintId = 1003;

    CDlgListingOrva(QString configDir, MessageBoxes& boxes, std::function<void()> openHelp,
                    QWidget* parent = nullptr);

    void OnPreview();
    void OnPrint();

private:
    // The listing's path, or empty after the "not found" box.
    QString ExistingListing();

    QString m_strConfigDir;
    MessageBoxes& m_boxes;
    std::function<void()> m_openHelp;
};
