#pragma once
// The road's installation of EDS files: Library > Add runs the protocol
// library's wizard, which the step drives as a user does (Next, Browse with
// the names typed into the file dialog, Next, Next, Finish), over shared
// EDS files read where they are.

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace korvo::road {

class RoadConsole;

// A shared EDS file the road installs, and what the library makes of it.
struct WizardFile
{
    const char* file;        // in ../shared/eds/
    const char* libraryFile; // the library's name of its copy (its identity)
    const char* product;     // [Device] ProdName, which the report's row starts with
    const char* shown;       // the text of its item in the library tree
};

// The files of the road's installation: a modular one (a module of a
// chassis), a plain adapter, and one whose name ends in upper-case ".EDS".
// None of them is one of the devices the save step puts into the channel.
QList<WizardFile> RoadWizardFiles();

// What the wizard showed on its way.
struct WizardRun
{
    QStringList pages;    // the object names of the pages, in the order shown
    QString location;     // the location text once the files were picked
    QStringList products; // the report's rows: product name ...
    QStringList statuses; // ... and status
    bool finished = false;
};

// Library > Add (the library view must be shown), the wizard answered: the
// file kind, Browse, the folder and the quoted names typed into the file
// dialog, Open, Next to the report, Next, Finish. False when the command
// was not offered.
bool InstallThroughTheWizard(RoadConsole& road, const QStringList& paths, WizardRun& run);

// The road's step: the files of RoadWizardFiles installed through the
// wizard on the console as it stands (the channel window open); the library
// tree and edslist.xml hold them, and again once the console is started
// anew by reachChannelOpen.
void WalkTheEdsWizard(RoadConsole& road, const std::function<void()>& reachChannelOpen);

// The FileName attributes of edslist.xml's File elements, in the list's order.
QStringList ListedFileNames(const QString& list);

} // namespace korvo::road
