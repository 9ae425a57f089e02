// The console program.

#include "CConfigApp.h"

#include <QApplication>

// Runs start-up and then the event loop; ExitInstance follows in either case, and a failed
// start-up returns 1.
int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    CConfigApp theApp;
    if (!theApp.InitInstance(QApplication::arguments().mid(1))) {
        theApp.ExitInstance();
        return 1;
    }
    const int result = QApplication::exec();
    theApp.ExitInstance();
    return result;
}
