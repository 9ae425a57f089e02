#pragma once
// A host for the analyser outside the program: keeps every message and
// message box, and holds a device library root group whose keyword tables
// are built from rows (the tests, the fuzz targets and the benchmark use it).

#include "CAnalyzeEDS.h"
#include "EdsAnalysisHost.h"
#include "EdsStrings.h"

#include "CAppLog.h"
#include "COutputInfoInterface.h"
#include "CAppParamGroup.h"
#include "CAppParamNumeric.h"
#include "CAppParamValue.h"

#include <QList>
#include <QStringList>

#include <memory>
#include <vector>

namespace eds::test {

// One keyword of a table: key, reader type (none: an entry without value)
// and display name.
struct KeywordRow
{
    QString key;
    int type;
    QString name;
};

constexpr int kNoValue = -1000;

// The keyword table that stands in for the shipped one: the sections and
// entries every EDS has, read by the reader types of this library.
inline std::vector<KeywordRow> FixtureKeywords()
{
    return {
        {"File", 0, "File Description"},
        {"DescText", 1, "Description"},
        {"CreateDate", 1, "Creation Date"},
        {"CreateTime", 1, "Creation Time"},
        {"ModDate", 1, "Modification Date"},
        {"ModTime", 1, "Modification Time"},
        {"Revision", 1, "EDS Revision"},
        {"HomeURL", 1, "Home URL"},
        {"Device", 0, "Device Description"},
        {"VendCode", 2, "Vendor Code"},
        {"VendName", 1, "Vendor Name"},
        {"ProdType", 2, "Product Type"},
        {"ProdTypeStr", 1, "Product Type String"},
        {"ProdCode", 2, "Product Code"},
        {"MajRev", 2, "Major Revision"},
        {"MinRev", 2, "Minor Revision"},
        {"ProdName", 1, "Product Name"},
        {"Catalog", 1, "Catalog Number"},
        {"DeviceClassification", 0, "Device Classification"},
        {"Class", 3, ""},
        {"Modular", 0, "Modular"},
        {"Width", 13, "Width"},
        {"DefineSlotsInRack", 2, "Define Slots In Rack"},
    };
}

// The rows with the key's entry given the type and name (added when the
// rows have none; keys are compared without regard to case, as the table's
// group compares them).
inline std::vector<KeywordRow> WithKeyword(std::vector<KeywordRow> rows, const KeywordRow& keyword)
{
    for (KeywordRow& row : rows) {
        if (row.key.compare(keyword.key, Qt::CaseInsensitive) == 0) {
            row = keyword;
            return rows;
        }
    }
    rows.push_back(keyword);
    return rows;
}

inline void AddKeywordTable(CAppParamGroup* root, const QString& groupName,
                            const std::vector<KeywordRow>& rows)
{
    auto* table = new CAppParamGroup(groupName);
    root->SetAt(groupName, table);
    for (const KeywordRow& row : rows) {
        auto* entry = new CAppParamValue(row.name);
        if (row.type != kNoValue)
            entry->SetVariant(CAppVariant(static_cast<qint32>(row.type)));
        table->SetAt(row.key, entry);
    }
}

// A device group as callers pass it: hidden, with an "EDS_TYPE" of -1.
inline std::unique_ptr<CAppParamGroup> NewDevice(const QString& key = QStringLiteral("ETHERNETIP_EDS"))
{
    auto device = std::make_unique<CAppParamGroup>(QStringLiteral("EtherNet/IP device"));
    device->SetKey(key);
    device->ModifyFlags(0, CAppParam::FLAG_HIDDEN);
    auto* type = new CAppParamNumeric(QStringLiteral("EDS type"));
    type->SetVariant(CAppVariant(qint32(-1)));
    device->SetAt(QStringLiteral("EDS_TYPE"), type);
    return device;
}

// The framework's own sink: its error lines.
struct FrameworkSink : COutputInfoInterface
{
    void AddMessage(QString text, int level) override
    {
        messages.append(text);
        (void)level;
    }
    void AddDebugMessage(QString text) override { (void)text; }
    QStringList messages;
};

// Installs itself as the analyser's host and the framework's sink for its
// lifetime; both tables hold the fixture keywords unless replaced.
class Host : public EdsAnalysisHost
{
public:
    Host() : root(std::make_unique<CAppParamGroup>(QStringLiteral("lib root")))
    {
        AddKeywordTable(root.get(), QStringLiteral("KEY_EDS_LIST_FULL"), FixtureKeywords());
        AddKeywordTable(root.get(), QStringLiteral("KEY_EDS_LIST_FAST"), FixtureKeywords());
        EdsAnalysisHost::SetPtr(this);
        CAppLog::SetPtr(&framework);
    }
    ~Host()
    {
        EdsAnalysisHost::SetPtr(nullptr);
        CAppLog::SetPtr(nullptr);
    }
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    // Replaces the full table by one of the rows.
    void SetFullTable(const std::vector<KeywordRow>& rows)
    {
        root->RemoveParam(QStringLiteral("KEY_EDS_LIST_FULL"));
        AddKeywordTable(root.get(), QStringLiteral("KEY_EDS_LIST_FULL"), rows);
    }

    CAppParamGroup* GetLibraryRootGroup() override { return root.get(); }
    void AddMessage(const QString& text, int level) override
    {
        messages.append(text);
        levels.append(level);
    }
    void ShowMessageBox(const QString& text) override { boxes.append(text); }
    QString LoadString(unsigned id) override { return EdsString(id); }

    void ClearMessages()
    {
        messages.clear();
        levels.clear();
        boxes.clear();
        framework.messages.clear();
    }
    // The messages at the level, in order.
    QStringList MessagesAt(int level) const
    {
        QStringList found;
        for (qsizetype i = 0; i < messages.size(); ++i) {
            if (levels.at(i) == level)
                found.append(messages.at(i));
        }
        return found;
    }

    std::unique_ptr<CAppParamGroup> root;
    QStringList messages;
    QList<int> levels;
    QStringList boxes;
    FrameworkSink framework;
};

} // namespace eds::test
