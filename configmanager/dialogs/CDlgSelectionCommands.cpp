// The selection dialog's commands on configurations: new, duplicate,
// rename by dialog and in place, delete, properties, help, popup menu.

#include "CDlgSelection.h"

#include "CDlgDuplicate.h"
#include "CDlgRename.h"
#include "ConfigDialogs.h"

#include "ConfigFolderOps.h"
#include "ConfigManagerHost.h"
#include "ConfigNames.h"
#include "ConfigRoot.h"

#include "ConfigManagerIds.h"
#include "ConfigManagerStrings.h"
#include "ShellOpen.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTreeWidget>

namespace {

// Carries out the selection dialog's commands on the configuration folders below ConfigRoot(). A
// command usually takes the selected name, gets confirmation or a new name from the user, changes
// the folder on disk, brings the list up to date and sets m_nResult so that the caller learns of
// the change. Both ways of renaming meet in RenameListed, and the popup menu reaches the same
// methods through the command ids below. When the active configuration is renamed or deleted,
// StoreActiveConfig comes last, after the list has been updated.
constexpr char kCommandNew[] = "32780";
constexpr char kCommandDuplicate[] = "32781";
constexpr char kCommandDelete[] = "32782";
constexpr char kCommandRename[] = "32783";
constexpr char kCommandProperties[] = "32784";
constexpr char kHelpDocument[] = "EtherNetIP.pdf";

QString renameFailed()
{
    return ConfigManagerFormat(cfgmgr::kMsgFailedTo, {ConfigManagerString(cfgmgr::kWordRename)});
}

} // namespace

void CDlgSelection::OnNew()
{
    QString name;
    if (RunNewConfig(this, &name) != 1)
        return;
    // SelectName looks for an item by its text, so the list must be filled again before the new
    // name can be found in it.
    FillList();
    m_strActive = name;
    UpdateFields();
    SelectName(name, Qt::CaseSensitive);
    m_nResult = 1;
}

void CDlgSelection::OnDuplicate()
{
    const QString source = SelectedText();
    if (source.isEmpty())
        return;
    CDlgDuplicate dialog(source, ListNames(), this);
    if (CurrentConfigManagerHost().RunDialog(dialog) != QDialog::Accepted)
        return;
    Refill(dialog.NewName());
    m_nResult = 1;
}

void CDlgSelection::OnRename()
{
    const QString oldName = SelectedText();
    if (oldName.isEmpty())
        return;
    CDlgRename dialog(oldName, this);
    if (CurrentConfigManagerHost().RunDialog(dialog) != QDialog::Accepted)
        return;
    // Only oldName is upper-cased, so the test relies on m_strStartName being in upper case
    // already: "Line1" matches a stored "LINE1". It is taken before RenameListed refills the list.
    const bool wasActive = oldName.toUpper() == m_strStartName;
    if (RenameListed(oldName, dialog.NewName()) && wasActive)
        StoreActiveConfig();
}

bool CDlgSelection::RenameListed(const QString& oldName, const QString& newName)
{
    // An empty result means that no listed name matches. The old name is still listed here, so a
    // change of case alone, "Line1" to "LINE1", finds "Line1" and is refused too.
    if (!FindNameIgnoringCase(ListNames(), newName).isEmpty()) {
        DialogMessageBox(this, ConfigManagerString(cfgmgr::kMsgAlreadyExists));
        return false;
    }
    // RenameConfigFolder looks at the disk itself, so a target folder that exists without being
    // listed ends here, with the other message.
    if (!RenameConfigFolder(ConfigRoot() + oldName, ConfigRoot() + newName)) {
        DialogMessageBox(this, renameFailed());
        return false;
    }
    // Reached only after the folder was renamed; a refused or failed rename leaves the list and
    // m_nResult as they were.
    Refill(newName);
    m_nResult = 1;
    return true;
}

void CDlgSelection::OnEditLabel()
{
    // m_nSelected is -1 without a selection, and topLevelItem gives null for an index out of
    // range, so the item is tested before use. editItem only opens the editor; the renaming
    // follows in OnEndLabelEdit.
    QTreeWidgetItem* item = m_nSelected >= 0 ? m_pList->topLevelItem(m_nSelected) : nullptr;
    if (item && !item->text(0).isEmpty())
        m_pList->editItem(item, 0);
}

void CDlgSelection::OnEndLabelEdit(const QString& oldText, const QString& newText)
{
    // An edit that changed nothing renames nothing.
    if (oldText.isEmpty() || newText == oldText)
        return;
    // No dialog has checked a name typed in place, so length, forbidden characters and reserved
    // names are checked here, before anything on disk changes.
    if (newText.size() > cfgmgr::kMaxNameUnits) {
        DialogMessageBox(this, renameFailed());
        return;
    }
    if (!CheckForbiddenChars(ConfigManagerString(cfgmgr::kLabelConfigName), newText))
        return;
    if (IsReservedName(newText)) {
        AppMessageBox(ConfigManagerFormat(cfgmgr::kMsgInvalidName, {newText}));
        return;
    }
    // The configuration under its new name is selected, and so active.
    if (RenameListed(oldText, newText))
        StoreActiveConfig();
}

void CDlgSelection::OnDelete()
{
    const QString name = SelectedText();
    if (name.isEmpty())
        return;
    if (DialogMessageBox(this, ConfigManagerString(cfgmgr::kMsgDeleteConfig),
                         cfgbox::kYesNo | cfgbox::kIconQuestion) != cfgbox::kIdYes)
        return;
    // Deleting another configuration is no change for the caller; what
    // changed before it still counts.
    const int resultBefore = m_nResult;
    // Counts as a change until the active configuration is found again below: deleting B while A
    // is active puts the earlier value back, deleting A leaves 1.
    m_nResult = 1;
    // Deleting a QTreeWidgetItem also takes it out of its tree. The item goes only when nothing of
    // the folder is left; otherwise it stays listed.
    if (DeleteConfigFolder(ConfigRoot() + name))
        delete m_pList->topLevelItem(m_nSelected);
    if (SelectName(m_strStartName, Qt::CaseInsensitive)) {
        m_nResult = resultBefore;
        return;
    }
    // The active configuration went: the first one becomes active.
    if (m_pList->topLevelItemCount() > 0)
        m_pList->setCurrentItem(m_pList->topLevelItem(0));
    StoreActiveConfig();
}

void CDlgSelection::OnProperties()
{
    const QString name = SelectedText();
    if (name.isEmpty())
        return;
    // The code is not looked at: a cancelled dialog and a failed write both leave the list and
    // m_nResult alone.
    int error = 0;
    if (RunConfigurationProperties(this, name, &error) != 1)
        return;
    Refill(name);
    m_nResult = 1;
}

void CDlgSelection::OnHelp()
{
    QString path = m_strHelpPath + u'/' + QLatin1String(kHelpDocument);
    // One replace pass can leave a new pair behind: "///" becomes "//" and only the second pass
    // gives "/". Hence the loop.
    while (path.contains(QLatin1String("//")))
        path.replace(QLatin1String("//"), QLatin1String("/"));
    korvo::platform::openDocument(path);
}

void CDlgSelection::OnContextMenu(const QPoint& globalPosition)
{
    QMenu menu(this);
    const std::pair<const char*, const char*> entries[] = {{kCommandNew, "New"},
                                                           {kCommandDuplicate, "Duplicate"},
                                                           {kCommandDelete, "Delete"},
                                                           {kCommandRename, "Rename"},
                                                           {kCommandProperties, "Properties"}};
    // The command id travels as the action's object name; enabling and dispatch below go by it and
    // not by the text shown.
    for (const auto& [id, text] : entries)
        menu.addAction(QString::fromLatin1(text))->setObjectName(QString::fromLatin1(id));
    const bool any = m_nSelected >= 0;
    for (QAction* action : menu.actions()) {
        const QString id = action->objectName();
        if (!any && id != QLatin1String(kCommandNew))
            action->setEnabled(false);
        // With a single configuration in the list Delete is disabled, so the last one cannot be
        // deleted from this menu.
        if (id == QLatin1String(kCommandDelete) && m_pList->topLevelItemCount() < 2)
            action->setEnabled(false);
    }
    QAction* chosen = CurrentConfigManagerHost().PopupMenu(menu, globalPosition);
    // Null means the menu was closed without a choice. The enabled state is tested again because
    // the host supplies the action.
    if (!chosen || !chosen->isEnabled())
        return;
    // Rename starts editing in the list here, while OnRename opens a dialog for it.
    const QString id = chosen->objectName();
    if (id == QLatin1String(kCommandNew))
        OnNew();
    else if (id == QLatin1String(kCommandDuplicate))
        OnDuplicate();
    else if (id == QLatin1String(kCommandDelete))
        OnDelete();
    else if (id == QLatin1String(kCommandRename))
        OnEditLabel();
    else if (id == QLatin1String(kCommandProperties))
        OnProperties();
}
