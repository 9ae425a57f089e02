#pragma once
// The text of one profile (.ini) file as lines, with the lookups and edits of
// the profile functions; lines it does not touch stay as they were.

#include <QString>
#include <QStringList>

#include <optional>

namespace korvo::profile {

class ProfileDocument
{
public:
    static ProfileDocument parse(const QString& text);

    // The value of [section] key, blanks around it and one pair of enclosing
    // quotes removed; nothing when the section or the key is absent. Names
    // compare without regard to case; the first of duplicates counts.
    std::optional<QString> value(const QString& section, const QString& key) const;
    QStringList sectionNames() const;
    // Keys of the section in file order; nothing when the section is absent.
    std::optional<QStringList> keyNames(const QString& section) const;

    // Replaces the value of an existing key (keeping its spelling) or adds the
    // key at the end of its section, adding the section at the end of the file.
    void setValue(const QString& section, const QString& key, const QString& value);
    bool removeKey(const QString& section, const QString& key);
    bool removeSection(const QString& section);

    // The lines joined with CR LF, the last one ended too.
    QString toText() const;

private:
    struct Span
    {
        qsizetype header; // index of the section line
        qsizetype end;    // one past its last line
    };
    std::optional<Span> findSection(const QString& section) const;
    std::optional<qsizetype> findKey(const Span& span, const QString& key) const;

    QStringList m_lines;
};

} // namespace korvo::profile
