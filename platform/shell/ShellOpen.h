#pragma once
// Opens a document with the desktop's viewer, as the shell's "open" verb did.
// The viewer is the program named by KORVO_OPEN_PROGRAM (default xdg-open);
// it gets the document's path as its one argument, never a command line.

#include <QString>

namespace korvo::platform {

// Error codes as the shell reported them.
inline constexpr int kShellFileNotFound = 2;     // the document does not exist
inline constexpr int kShellNoAssociation = 1155; // no viewer could be started

// 0 when the viewer was started, else one of the codes above.
int openDocument(const QString& path);

// What the shell told the user when a document could not be opened: the
// text of the code, naming the path (and the viewer it could not start).
QString shellErrorText(int code, const QString& path);

// Prints a document as the shell's "print" verb did: the program named by
// KORVO_PRINT_PROGRAM (default lp) gets the path as its one argument.
// Same results as openDocument.
int printDocument(const QString& path);

} // namespace korvo::platform
