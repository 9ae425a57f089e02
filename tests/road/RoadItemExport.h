#pragma once
// What the road's item step needs of its own: the installation's choice of
// the full item implementation, the channel window closed as a user closes
// it, and xmllint's verdict on the configTag.xml that Items -> XML writes.

#include <QString>

namespace korvo::road {

class RoadConsole;

// Commands and texts of the console for the export of the items.
inline constexpr unsigned kExportItems = 20243;
inline constexpr unsigned kSaveBeforeExport = 2022;
inline constexpr unsigned kExportItemsComplete = 2033;

// Sets the installation's value that chooses the full item implementation,
// as an installation sets it; the console reads it when it starts. False
// with the reason in error.
bool ChooseFullItems(QString* error);

// Closes the active channel window and lets it go as it does once the
// user's click returns; true when no channel window is left.
bool CloseChannelWindow(RoadConsole& road);

bool HasXmlLint();
// What xmllint says against the file: empty when it is well-formed XML.
QString XmlLintFaults(const QString& file);

} // namespace korvo::road
