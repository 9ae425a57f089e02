// Choosing or making the active configuration folder.

#include "ConfigSelectDialog.h"

#include "NxSrcWin.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>

#include <array>

namespace {
// Lets the user pick a listed folder or type a new name, and stores the result as the active
// configuration. The constructor lists the sub-folders once; accept() then settles on a folder,
// creates it if needed and stores it through StoreActiveConfiguration. The dialog closes as
// accepted only after that store succeeds.
constexpr int kSelectIdConfigPath = 4;
}

ConfigSelectDialog::ConfigSelectDialog(const QString& configFolder, QWidget* parent)
    : QDialog(parent), m_strConfigFolder(configFolder), m_pFolders(new QListWidget(this)),
      m_pNewName(new QLineEdit(this))
{
    setObjectName(QStringLiteral("ConfigSelectDialog"));
    setWindowTitle(QStringLiteral("Configuration Manager"));
    m_pFolders->setObjectName(QStringLiteral("folders"));
    m_pNewName->setObjectName(QStringLiteral("newName"));
    m_pFolders->addItems(QDir(configFolder).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // OK goes to the override below, which can refuse and leave the dialog open.
    connect(buttons, &QDialogButtonBox::accepted, this, &ConfigSelectDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &ConfigSelectDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Configurations:"), this));
    layout->addWidget(m_pFolders);
    layout->addWidget(new QLabel(QStringLiteral("New configuration:"), this));
    layout->addWidget(m_pNewName);
    layout->addWidget(buttons);
}

bool ConfigSelectDialog::IsFolderName(const QString& name)
{
    return !name.isEmpty() && !name.contains(u'/') && !name.contains(u'\\') && name != QLatin1String(".") &&
           name != QLatin1String("..");
}

void ConfigSelectDialog::accept()
{
    // A typed name wins over the list selection; blanks around it are dropped first.
    const QString name = m_pNewName->text().trimmed();
    QString folder;
    if (!name.isEmpty()) {
        // mkpath also succeeds for a folder that is already there, so typing an existing name
        // selects it.
        if (!IsFolderName(name) || !QDir(m_strConfigFolder).mkpath(name))
            return;
        folder = QDir(m_strConfigFolder).filePath(name);
    } else if (QListWidgetItem* item = m_pFolders->currentItem()) {
        folder = QDir(m_strConfigFolder).filePath(item->text());
    } else {
        return;
    }
    // Storing comes before m_strChosen is set, so a failed store leaves the earlier choice in
    // place.
    if (!StoreActiveConfiguration(folder))
        return;
    m_strChosen = folder;
    QDialog::accept();
}

bool StoreActiveConfiguration(const QString& folder)
{
    // The error text is received but not passed on; callers learn just success or failure.
    std::array<char16_t, NxSrcWinErrorUnits> error{};
    return NxSrcWin_SetParam(kSelectIdConfigPath, reinterpret_cast<const char16_t*>(folder.utf16()),
                             error.data()) != 0;
}
