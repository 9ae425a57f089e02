#pragma once
// The scene of the wizard's tests: the device library's scene with the
// library open and its display options loaded, pickers answered by
// script, the wizard's remembered folders cleared, and a sheet driven
// page by page without running it modally.

#include "DeviceLibraryScene.h"

#include "CWizardSheet.h"
#include "EdsWizardPickers.h"

#include <QString>
#include <QStringList>

#include <memory>

class QTableWidget;

namespace korvo::test {

// Answers the pickers from members, recording where each started.
struct ScriptedPickers : CEdsWizardPickers
{
    ScriptedPickers() { SetEdsWizardPickers(this); }
    ~ScriptedPickers() override { SetEdsWizardPickers(nullptr); }
    ScriptedPickers(const ScriptedPickers&) = delete;
    ScriptedPickers& operator=(const ScriptedPickers&) = delete;

    QStringList PickFiles(QWidget*, const QString& startFolder) override
    {
        starts.append(startFolder);
        return files;
    }
    QString PickFolder(QWidget*, const QString& startFolder, const QString& title) override
    {
        starts.append(startFolder);
        titles.append(title);
        return folder;
    }

    QStringList files;
    QString folder;
    QStringList starts;
    QStringList titles;
};

// The document viewer for its scope: a script that writes down how many
// arguments it got and the first one.
class ViewerScript
{
public:
    explicit ViewerScript(const QString& folder);
    ~ViewerScript();
    ViewerScript(const ViewerScript&) = delete;
    ViewerScript& operator=(const ViewerScript&) = delete;

    // "count|first argument", once the viewer ran (5 s at most).
    QString Seen() const;

private:
    QString m_record;
    QString m_script;
};

class WizardScene
{
public:
    // The library below the stored-data folder given (the sandbox's own
    // without one).
    explicit WizardScene(const QString& storedData = QString());
    ~WizardScene();
    WizardScene(const WizardScene&) = delete;
    WizardScene& operator=(const WizardScene&) = delete;

    bool ready() const { return m_ready; }
    // A new sheet, shown and on the file page (or on its first page).
    CWizardSheet& openSheet(bool toFilePage = true);
    CWizardSheet& sheet() { return *m_sheet; }

    // The file page's controls.
    void chooseFolderKind(bool subfolders);
    void typeLocation(const QString& text);
    QString location();
    void clickBrowse();
    // "Next" on the current page; the page the sheet shows afterwards.
    int next();
    int back();
    QTableWidget* report();
    // The column's texts, row by row.
    QStringList column(int column);

    // A file with the identity given, in the scene's own source folder.
    QString writeEds(const QString& name, unsigned code, const std::string& revision = "1.0",
                     const std::string& product = "Pump");
    QString sourceFolder() const { return m_sourceFolder; }
    // How many entries of the library list have the file name.
    int listedCount(const QString& name) const;
    // How many library profiles have the file name.
    int profileCount(const QString& name) const;

    DeviceLibraryScene library;
    ScriptedPickers pickers;

private:
    std::unique_ptr<CWizardSheet> m_sheet;
    QString m_sourceFolder;
    bool m_ready = false;
};

} // namespace korvo::test
