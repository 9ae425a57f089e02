/*
 * Supplies the listing tests with three small rules, a scene that writes into memory and helpers
 * that turn the written bytes back into lines. The scene registers the rules, a test ties one to a
 * profile through AddListingProfile, and the writer then calls the rule for a node. What the rules
 * do is seen in the buffer and in a log shared by the whole process, which each new scene empties.
 */
#include "ListingScene.h"

#include "CBaseRuleListing.h"

#include "BaseHostMessages.h"

#include "CAppParamGroup.h"
#include "CAppParamValue.h"

#include "TextCodec.h"

// The rules of the writer's tests: the root's writes one line, the node's
// records the node and the profile it was made with, the faulty one asks
// for a title level that does not exist.
class TestRootListing : public CBaseRuleListing
{
    USER_RULE_CLASS_BODY(TestRootListing)
    void WriteNode(CAppParamGroup* node, CBaseLstFile* file) override
    {
        file->WriteLine(QStringLiteral("root ") + node->GetKey());
    }
};

class TestNodeListing : public CBaseRuleListing
{
    USER_RULE_CLASS_BODY(TestNodeListing)
    void WriteNode(CAppParamGroup* node, CBaseLstFile* file) override
    {
        // A rule without a profile, or whose profile has no parent, logs an empty name after the
        // colon.
        const QString profile =
            GetProfile() && GetProfile()->GetParent() ? GetProfile()->GetParent()->GetKey() : QString();
        korvo::test::TestRuleLog().append(node->GetKey() + u':' + profile);
        file->WriteLine(QStringLiteral("node ") + node->GetKey());
    }
};

class TestFaultListing : public CBaseRuleListing
{
    USER_RULE_CLASS_BODY(TestFaultListing)
    void WriteNode(CAppParamGroup* node, CBaseLstFile* file) override
    {
        file->WriteLine(QStringLiteral("fault ") + node->GetKey());
        // The line above is written first, so a test can tell that the rule was reached before the
        // bad level.
        file->WriteTitle(QStringLiteral("never"), 3);
    }
};

USER_RULE_DEFINE(TestRootListing, CBaseRuleListing, u"Rule Test Root Lst", GetTestRootListingRow)
USER_RULE_DEFINE(TestNodeListing, CBaseRuleListing, u"Rule Test Node Lst", GetTestNodeListingRow)
USER_RULE_DEFINE(TestFaultListing, CBaseRuleListing, u"Rule Test Fault Lst", GetTestFaultListingRow)

namespace korvo::test {

namespace {

const CAppDynamic::ST_REGISTRATION kWriterRows[] = {
    GetRuleListingRegistration(),
    GetTestRootListingRow(),
    GetTestNodeListingRow(),
    GetTestFaultListingRow(),
};

} // namespace

QStringList& TestRuleLog()
{
    static QStringList log;
    return log;
}

QString ListingText(const QByteArray& bytes)
{
    return QString::fromStdU16String(korvo::textcodec::fromUtf16LittleEndian(bytes.toStdString()));
}

QStringList ListingLines(const QByteArray& bytes)
{
    QStringList lines = ListingText(bytes).split(QStringLiteral("\r\n"));
    // Drops only the piece after the last line end: "a", CR LF, CR LF gives "a" and one blank
    // line.
    if (!lines.isEmpty() && lines.constLast().isEmpty())
        lines.removeLast();
    return lines;
}

CAppParamGroup* AddListingProfile(CAppResources& resources, const QString& alias, const QString& rule)
{
    CAppParamGroup* profile = resources.CreateProfile(alias);
    // An empty rule leaves the profile without a listing entry.
    if (!rule.isEmpty())
        profile->SetAt(QStringLiteral("SYS_LISTING"), new CAppParamValue(rule));
    return profile;
}

ListingWriterScene::ListingWriterScene() : classes(kWriterRows)
{
    resources.Init();
    SetOutputInfo(&sink);
    TestRuleLog().clear();
    m_buffer.open(QIODevice::ReadWrite);
    m_file = std::make_unique<CBaseLstFile>(&m_buffer, &resources, 65, 51);
}

ListingWriterScene::~ListingWriterScene()
{
    // The writer goes before the buffer it points to, and the output pointer is reset before the
    // sink is destroyed.
    m_file.reset();
    SetOutputInfo(nullptr);
}

void ListingWriterScene::clear()
{
    m_buffer.buffer().clear();
    m_buffer.seek(0);
    m_file = std::make_unique<CBaseLstFile>(&m_buffer, &resources, 65, 51);
}

} // namespace korvo::test
