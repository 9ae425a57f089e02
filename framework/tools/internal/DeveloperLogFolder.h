#pragma once
// The folder the developer logs (Log.txt, Time.txt) are written into.

#include <QString>

// The folder chosen, or, when none was chosen, the
// program's own log folder: korvo/ in the user's state folder
// ($XDG_STATE_HOME, ~/.local/state when unset), made when missing, so that a
// log never lands in whatever folder the program was started from. A state
// folder named by $XDG_STATE_HOME that does not exist is not made: the log
// is then dropped, as for any folder it cannot be written into.
QString DeveloperLogFolder(const QString& chosen);
