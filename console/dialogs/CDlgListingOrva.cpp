// The listing dialog.

#include "CDlgListingOrva.h"

#include "ConsoleStrings.h"
#include "DialogControls.h"
#include "MessageBoxes.h"
#include "ShellOpen.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Offers preview and printing of the configuration listing through the desktop. Both actions first
// ask ExistingListing for the path, which tells the user itself when there is no file, so an empty
// path simply ends the action. Preview, Print and Help leave the dialog open; Close ends it.
constexpr unsigned kNotFoundText = 33065;
constexpr char kListingFile[] = "protocol configuration.lst";

} // namespace

// The message box object is held by reference and must outlive the dialog. The help callback may
// be empty, in which case the Help button does nothing.
CDlgListingOrva::CDlgListingOrva(QString configDir, MessageBoxes& boxes, std::function<void()> openHelp,
                                 QWidget* parent)
    : QDialog(parent), m_strConfigDir(std::move(configDir)), m_boxes(boxes), m_openHelp(std::move(openHelp))
{
    setObjectName(QString::number(kTemplateId));
    setWindowTitle(QStringLiteral("Preview or Print Listings"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Listing of the configuration:"), this));
    QPushButton* preview = MakeButton(this, kPreviewId, QStringLiteral("Pre&view"));
    QPushButton* print = MakeButton(this, kPrintId, QStringLiteral("&Print"));
    QPushButton* help = MakeButton(this, kIdHelp, QStringLiteral("&Help"));
    QPushButton* close = MakeButton(this, kIdCancel, QStringLiteral("Close"));
    AddButtonRow(layout, {preview, print, help, close});
    connect(preview, &QPushButton::clicked, this, &CDlgListingOrva::OnPreview);
    connect(print, &QPushButton::clicked, this, &CDlgListingOrva::OnPrint);
    // With the dialog as context object, the connection ends when the dialog is destroyed, so the
    // captured pointer is not used after that.
    connect(help, &QPushButton::clicked, this, [this] {
        if (m_openHelp)
            m_openHelp();
    });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

// Looks at the disk on each call, so a listing written while the dialog is open is found. A folder
// of the same name counts as missing.
QString CDlgListingOrva::ExistingListing()
{
    const QString path = QDir(m_strConfigDir).filePath(QLatin1String(kListingFile));
    if (QFileInfo(path).isFile())
        return path;
    m_boxes.Show(ConsoleString(kNotFoundText), mb::kOk);
    return QString();
}

void CDlgListingOrva::OnPreview()
{
    // A viewer that cannot be started is not reported.
    if (const QString path = ExistingListing(); !path.isEmpty())
        korvo::platform::openDocument(path);
}

void CDlgListingOrva::OnPrint()
{
    if (const QString path = ExistingListing(); !path.isEmpty())
        korvo::platform::printDocument(path);
}
