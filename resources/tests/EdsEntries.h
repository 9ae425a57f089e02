#pragma once
// A reader of EDS files of the tests' own, independent of the analyser: the
// sections and the entries of a file as EDS files are written (a section
// name and an entry keyword without their blanks, the number of a numbered
// keyword apart, the fields of an entry unquoted and trimmed), so that the
// shipped tables and files can be judged against what files hold.

#include <QString>
#include <QStringList>

#include <vector>

namespace korvo::shipped {

struct EdsEntry
{
    QString section;
    QString keyword; // without its trailing number
    QString number;  // empty for an unnumbered keyword
    QStringList fields;
};

struct EdsContent
{
    QStringList sections; // in file order, each once
    std::vector<EdsEntry> entries;

    // The entry "keyword number" of the section, or null.
    const EdsEntry* find(const QString& section, const QString& keywordAndNumber) const;
};

// The content of the file; empty when it cannot be read.
EdsContent readEdsContent(const QString& path);

// Whether the keyword is one of a vendor's own (it begins with the vendor's
// code) rather than one of the standard's.
bool isVendorKeyword(const QString& keyword);

} // namespace korvo::shipped
