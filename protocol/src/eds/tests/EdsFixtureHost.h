#pragma once
// A host for the analyser outside the program: keeps every message and
// message box (the analyser's and those the EDS model sends to the host's
// output), and holds a device library root group whose keyword tables are
// built from rows, and a library folder (the tests, the fuzz targets and the
// benchmark use it).

#include "CAnalyzeEDS.h"
#include "EdsAnalysisHost.h"
#include "EdsStrings.h"

#include "BaseHostMessages.h"

#include "CAppLog.h"
#include "COutputInfoInterface.h"
#include "CAppParamGroup.h"
#include "CAppParamNumeric.h"
#include "CAppParamValue.h"

#include <QFile>
#include <QList>
#include <QStringList>
#include <QXmlStreamReader>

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

// The entries that the full analysis reads into objects of the EDS model.
inline std::vector<KeywordRow> ModelKeywords()
{
    std::vector<KeywordRow> rows = FixtureKeywords();
    rows.insert(rows.end(), {
                                {"Params", 0, "Parameters"},
                                {"Param", 5, "Parameter"},
                                {"Enum", 6, "Enumeration"},
                                {"Fixed", 18, "Fixed Values"},
                                {"ProxyParam", 12, "Proxy Parameter"},
                                {"Groups", 0, "Parameter Groups"},
                                {"Group", 7, "Group"},
                                {"Assembly", 0, "Assembly"},
                                {"Assem", 9, "Assembly"},
                                {"Variant", 10, "Variant"},
                                {"ConnectionManager", 0, "Connection Manager"},
                                {"Connection", 8, "Connection"},
                                {"Port", 0, "Port"},
                                {"Portx", 4, "Port"},
                                {"Rack", 11, "Rack"},
                            });
    return rows;
}

#ifdef KORVO_SOURCE_DIR
// The shipped library description as the build installs it in the program
// folder.
inline QString ShippedLibraryDescription()
{
    return QStringLiteral(KORVO_BIN_DIR "/xml/KORVO_Protocol.dll/lib_tcp.xml");
}

// The rows of a keyword table of the shipped library description, in its
// order; empty when the file cannot be read.
inline std::vector<KeywordRow> ShippedKeywords(const QString& tableKey)
{
    std::vector<KeywordRow> rows;
    QFile file(ShippedLibraryDescription());
    if (!file.open(QIODevice::ReadOnly))
        return rows;
    QXmlStreamReader xml(&file);
    bool inTable = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("Group") &&
            xml.attributes().value(QLatin1String("Key")) == tableKey) {
            inTable = true;
        } else if (inTable && xml.isStartElement() && xml.name() == QLatin1String("Define")) {
            const auto attributes = xml.attributes();
            const auto value = attributes.value(QLatin1String("Value"));
            rows.push_back({attributes.value(QLatin1String("Key")).toString(),
                            value.isEmpty() ? kNoValue : value.toInt(),
                            attributes.value(QLatin1String("Name")).toString()});
        } else if (inTable && xml.isEndElement() && xml.name() == QLatin1String("Group")) {
            break;
        }
    }
    return rows;
}
#endif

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

// Installs itself as the analyser's host, the framework's sink and the
// host's output for its lifetime; both tables hold the fixture keywords
// unless replaced.
class Host : public EdsAnalysisHost
{
public:
    Host() : root(std::make_unique<CAppParamGroup>(QStringLiteral("lib root"))), output(*this)
    {
        AddKeywordTable(root.get(), QStringLiteral("KEY_EDS_LIST_FULL"), FixtureKeywords());
        AddKeywordTable(root.get(), QStringLiteral("KEY_EDS_LIST_FAST"), FixtureKeywords());
        // An empty adapter list: no device is a rack-optimization adapter.
        auto* rackOptimization = new CAppParamGroup(QStringLiteral("Rack optimization"));
        root->SetAt(QStringLiteral("RACK_OPTIMIZATION"), rackOptimization);
        rackOptimization->SetAt(QStringLiteral("ADAPTERS"), new CAppParamGroup(QStringLiteral("Adapters")));
        EdsAnalysisHost::SetPtr(this);
        CAppLog::SetPtr(&framework);
        SetOutputInfo(&output);
    }
    ~Host()
    {
        SetOutputInfo(nullptr);
        EdsAnalysisHost::SetPtr(nullptr);
        CAppLog::SetPtr(nullptr);
    }
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    // Replaces the full table by one of the rows.
    void SetFullTable(const std::vector<KeywordRow>& rows)
    {
        SetTable(QStringLiteral("KEY_EDS_LIST_FULL"), rows);
    }
    void SetTable(const QString& tableKey, const std::vector<KeywordRow>& rows)
    {
        root->RemoveParam(tableKey);
        AddKeywordTable(root.get(), tableKey, rows);
    }

    CAppParamGroup* GetLibraryRootGroup() override { return root.get(); }
    QString GetLibraryFolder() override { return libraryFolder; }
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

    // The host's output of the EDS model: into the same lists.
    struct Output : COutputInfoInterface
    {
        explicit Output(Host& owner) : host(owner) {}
        void AddMessage(QString text, int level) override { host.AddMessage(text, level); }
        void AddDebugMessage(QString text) override { (void)text; }
        int ShowMessageBox(const QString& text, unsigned style) override
        {
            (void)style;
            host.ShowMessageBox(text);
            return 0;
        }
        Host& host;
    };

    std::unique_ptr<CAppParamGroup> root;
    Output output;
    QString libraryFolder;
    QStringList messages;
    QList<int> levels;
    QStringList boxes;
    FrameworkSink framework;
};

// The host with a loaded device library as its library in place of its
// own fixture root.
class LibraryHost : public Host
{
public:
    explicit LibraryHost(CAppParamGroup* library) : m_library(library) {}
    CAppParamGroup* GetLibraryRootGroup() override { return m_library; }

private:
    CAppParamGroup* m_library;
};

#ifdef KORVO_SOURCE_DIR
// Gives the host both shipped keyword tables and initialises the analyser
// in the mode: 1, or 0 when a table cannot be read or Init fails.
inline int InitWithShippedTable(Host& host, CAnalyzeEDS& analyzer, int mode)
{
    for (const char* table : {"KEY_EDS_LIST_FULL", "KEY_EDS_LIST_FAST"}) {
        const std::vector<KeywordRow> rows = ShippedKeywords(QLatin1String(table));
        if (rows.empty())
            return 0;
        host.SetTable(QLatin1String(table), rows);
    }
    return analyzer.Init(mode);
}
#endif

} // namespace eds::test
