#pragma once
// Constant tables of the library: the keywords of an EDS file's information
// sections and the texts of the CIP general status codes, and the byte swap
// between the address order of parameter data and that of the driver.

#include <QString>
#include <QStringList>

// The 31 keywords, in their order.
const QStringList& GetEdsKeywords();
// True for a keyword of the table (any letter case) and for a key whose
// upper-case form contains "TSPEC", "ENETQCO" or "ENETQCT".
bool IsEdsInformationKeyword(const QString& key);

// The 43 texts of the general status codes 0x00 to 0x2A, trailing blanks kept.
const QStringList& GetCipGeneralStatusTexts();

quint32 SwapBytes32(quint32 value);
