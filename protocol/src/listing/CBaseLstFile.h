#pragma once
// The writer of the channel listing: UTF-16LE text lines with CR LF ends
// and no byte-order mark, written at a current indent into a file that the
// caller opened and keeps (never opened, closed or truncated here), with
// separators, titles on three levels, parameter rows and hex dumps; and the
// walk that lets the listing rules of the root and of its children write.

#include "CAppKeyToPtr.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class CAppParam;
class CAppParamGroup;
class CAppResources;
class CBaseRuleListing;
class QIODevice;

// A listed child node and the rule that lists it (both borrowed).
struct ST_LISTING_ENTRY
{
    ST_LISTING_ENTRY(CAppParamGroup* node, CBaseRuleListing* rule);
    CAppParamGroup* m_pNode;
    CBaseRuleListing* m_pRule;
};

class CBaseLstFile
{
public:
    // The cells of a parameter row: name, separator, value, blank, unit.
    static const QList<unsigned>& ColumnWidths();

    CBaseLstFile(QIODevice* file, CAppResources* resources, int lineWidth, int secondWidth);
    ~CBaseLstFile();
    CBaseLstFile(const CBaseLstFile&) = delete;
    CBaseLstFile& operator=(const CBaseLstFile&) = delete;

    CAppResources* GetResources() const { return m_pResources; }
    void SetIndent(int indent) { m_nIndent = indent; }
    int GetIndent() const { return m_nIndent; }
    int GetLineWidth() const { return m_nLineWidth; }

    // The text as it stands, without indent (the rules' raw lines).
    void WriteRaw(const QString& text);
    // The indent, the text and, with newLine, CR LF.
    void WriteLine(const QString& text, int newLine = 1);
    // A line of the character up to the line width, after the indent.
    void WriteSeparator(QChar character);
    // Level 0, 1 or 2; any other is an "Invalid data" fault.
    void WriteTitle(const QString& title, int level);
    // "%02X " groups, as many on a line as the width after the indent holds.
    void WriteDump(const QByteArray& bytes);
    // The cells in one line, a blank after the first; a cell "=" becomes
    // "= " in the caller's array. Nothing when the counts differ.
    void WriteColumns(const QList<unsigned>& widths, QStringList& cells);
    // The row or rows of one parameter; nothing for a hidden one.
    void WriteParamRow(CAppParam* param, const QList<unsigned>& widths, QStringList& cells);
    // A level-1 title and a row for every key found in the group, in order.
    void WriteParams(CAppParamGroup* group, const QString& title, const QStringList& keys,
                     const QString& separator);
    void WriteParams(CAppParamGroup* group, const QString& title, const QStringList& keys,
                     const QList<unsigned>& widths, const QString& separator);
    // One row: the label, the separator and the key's text (empty cells
    // when the key is absent).
    void WriteKeyValue(CAppParamGroup* group, const QString& key, const QList<unsigned>& widths,
                       const QString& label, const QString& separator);
    // A level-1 title and a row for every parameter given (nulls skipped).
    void WriteParamList(const QString& title, const QList<CAppParam*>& params);

    // The root's rule first, then every child with a listing rule under its
    // title. A fault ends the walk: what was written stays, and the fault's
    // text goes to the host's output as an error.
    void WriteListing(CAppParamGroup* root);
    // The entry of a child node, or null when its profile names no listing
    // rule; rules are kept by class name, the first node's profile theirs.
    std::unique_ptr<ST_LISTING_ENTRY> MakeListingEntry(CAppParamGroup* node);

private:
    void Write(const QString& text);
    void WalkListing(CAppParamGroup* root);
    QString EntryTitle(CAppParamGroup* node);

    QIODevice* m_pFile;
    int m_nLineWidth;
    int m_nIndent = 0;
    int m_nSecondWidth;
    std::vector<std::unique_ptr<ST_LISTING_ENTRY>> m_entries;
    // By class name, without regard to case; owns its rules.
    CAppKeyToPtr<CBaseRuleListing> m_rules;
    CAppResources* m_pResources;
};
