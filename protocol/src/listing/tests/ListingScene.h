#pragma once
// The scene of the listing's tests: the listing classes bound with test
// rules, resources with profiles made by the test, the listing written into
// a buffer, and the host's output recorded.

#include "CBaseLstFile.h"

#include "CAppResources.h"
#include "KelTestHost.h"
#include "ProtocolTestDoubles.h"

#include <QBuffer>
#include <QString>

#include <memory>

class CAppParamGroup;

namespace korvo::test {

// The lines (CR LF cut) of UTF-16LE bytes; a line end without CR stays in
// the line it ends.
QStringList ListingLines(const QByteArray& bytes);
QString ListingText(const QByteArray& bytes);

// The node's profile with its "SYS_LISTING" entry naming the rule (none
// for an empty name).
CAppParamGroup* AddListingProfile(CAppResources& resources, const QString& alias, const QString& rule);

class ListingWriterScene
{
public:
    ListingWriterScene();
    ~ListingWriterScene();
    ListingWriterScene(const ListingWriterScene&) = delete;
    ListingWriterScene& operator=(const ListingWriterScene&) = delete;

    CBaseLstFile& file() { return *m_file; }
    QByteArray bytes() const { return m_buffer.data(); }
    QStringList lines() const { return ListingLines(bytes()); }
    QString text() const { return ListingText(bytes()); }
    void clear();

    KelTestClassScope classes;
    CAppResources resources;
    RecordingSink sink;

private:
    QBuffer m_buffer;
    std::unique_ptr<CBaseLstFile> m_file;
};

// What the test rules did: "<key>:<profile's parent key>" per node.
QStringList& TestRuleLog();

} // namespace korvo::test
