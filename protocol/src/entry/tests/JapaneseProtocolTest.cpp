// The Japanese protocol library as the Japanese console loads it: the module
// over KORVO_Kel_JP, in an installation whose XML folder holds a dictionary
// of the test's own. The configuration-info step fills the dictionary before
// the descriptions are read, and the channel's parameters show its texts.
#include "KorvoProtocolExports.h"

#include "ModuleExports.h"
#include "ProtocolTestDoubles.h"
#include "SettingsSandbox.h"

#include "CAppLog.h"
#include "CAppParam.h"
#include "CAppParamGroup.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLibrary>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using korvo::registry::RegistryValue;
using korvo::test::FakeTreeCtrl;
using korvo::test::RecordingSink;
using korvo::test::SettingsSandbox;

constexpr qint32 kJapaneseEtherNetIp = 156;
const QString kJapaneseProgramFolder = QStringLiteral(KORVO_BIN_DIR);

// The help entry is one attribute value split over two literals, so an edit must keep them joining
// into one text. The maximum input size has no entry, and the first test relies on that for a name
// that stays English.
const char kFixtureDictionary[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<Dictionary>\n"
    "  <Text Text_en=\"I/O connection time-out\" Text_jp=\"I/O接続タイムアウト\"/>\n"
    "  <Text Text_en=\"Smallest time-out of an I/O connection; the time-out multiplier of each connection is "
    "raised until its RPI times the multiplier reaches it\" Text_jp=\"I/O接続の最小タイムアウト\"/>\n"
    "  <Text Text_en=\"ms\" Text_jp=\"ミリ秒\"/>\n"
    "</Dictionary>\n";

// Copies every file below the folder of the build into the same place below
// the target, leaving out one file name.
bool copyBelow(const QString& from, const QString& to, const QString& leftOut = QString())
{
    for (QDirIterator files(from, QDir::Files, QDirIterator::Subdirectories); files.hasNext();) {
        const QString source = files.next();
        // The bare file name is compared, so a file of this name is left out at every depth.
        if (QFileInfo(source).fileName() == leftOut)
            continue;
        // The +1 drops the separator after the folder: with from "/b/xml", the file
        // "/b/xml/a/t.xml" becomes "a/t.xml" below the target. QFile::copy does not overwrite, so
        // a target that already exists makes the whole copy return false.
        const QString target = to + u'/' + source.mid(from.size() + 1);
        if (!QDir().mkpath(QFileInfo(target).absolutePath()) || !QFile::copy(source, target))
            return false;
    }
    return true;
}

class JapaneseProtocol : public ::testing::Test
{
public:
    // The installation is complete and the settings point at it before the module is loaded and
    // InitDLL runs. text_jp.xml is left out of the copy, so each test decides whether and when a
    // dictionary exists.
    void SetUp() override
    {
        ASSERT_TRUE(install.isValid());
        const QString folder = install.path();
        ASSERT_TRUE(copyBelow(kJapaneseProgramFolder + QStringLiteral("/xml"),
                              folder + QStringLiteral("/xml"), QStringLiteral("text_jp.xml")));
        ASSERT_TRUE(
            copyBelow(kJapaneseProgramFolder + QStringLiteral("/ini"), folder + QStringLiteral("/ini")));
        ASSERT_TRUE(QFile::copy(kJapaneseProgramFolder + QStringLiteral("/KORVO_schDescription.xdr"),
                                folder + QStringLiteral("/KORVO_schDescription.xdr")));
        ASSERT_TRUE(copyBelow(kJapaneseProgramFolder + QStringLiteral("/stored-data"), sandbox.storedData()));
        sandbox.setSystemValue(QStringLiteral("Path"), RegistryValue::string(folder));
        sandbox.writeConfigPathIni("ConfigPath=CONFIG01\r\n");
        ASSERT_TRUE(QDir().mkpath(sandbox.configFolder() + QStringLiteral("/CONFIG01")));
        library.setFileName(kJapaneseProgramFolder + QStringLiteral("/libKORVO_Protocol_JP.so"));
        ASSERT_TRUE(library.load()) << library.errorString().toStdString();
        ASSERT_EQ(call<decltype(&::InitDLL)>("InitDLL")(&sink, 0), 1);
    }
    void TearDown() override { korvo::test::closeModule(library); }
    template <typename Function> Function call(const char* name)
    {
        return korvo::test::moduleExport<Function>(library, name);
    }
    // Needs the copied xml folder, since opening a file does not create its directory. Truncating
    // replaces an earlier dictionary. A failed ASSERT returns from this helper only; the calling
    // test goes on with the failure recorded.
    void WriteDictionary(const QByteArray& text)
    {
        QFile file(install.path() + QStringLiteral("/xml/KORVO_Protocol.dll/text_jp.xml"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(text), text.size());
    }
    // The record lives only for the call, while the hardware block it points to is a member and
    // lasts as long as the fixture.
    void SetInfo()
    {
        ST_CONFIG_INFO info{};
        info.dwSize = kConfigInfoSize;
        info.dwBoard = 1;
        info.dwProtocol = kJapaneseEtherNetIp;
        info.wVersion = kConfigInfoVersion;
        info.pHardwareCustom = &hardware;
        call<decltype(&::UserConfigSetInfo)>("UserConfigSetInfo")(&info);
    }
    // The parameter below the channel node of the opened configuration.
    CAppParam* ChannelParam(const QString& path)
    {
        // Only the root and its siblings are searched, not their children. Items without a node, a
        // parameter or a group are passed over, and the first CHANNEL key, compared in upper case,
        // decides the result: an unknown path there gives null without looking further.
        for (HTREEITEM item = configTree.GetRootItem(); item; item = configTree.GetNextSiblingItem(item)) {
            const auto* node = reinterpret_cast<const CTreeNode*>(configTree.GetItemData(item));
            CAppParam* param = node ? node->GetParam() : nullptr;
            if (!param || param->GetKey().toUpper() != u"CHANNEL" || !param->GetGroup())
                continue;
            CAppParam* found = nullptr;
            return param->GetGroup()->GetAt<CAppParam>(path, found) ? found : nullptr;
        }
        return nullptr;
    }
    QStringList Errors() const { return korvo::test::moduleErrors(sink); }

    // The module is handed the addresses of the sink, the hardware block, the tree and the tag, so
    // these are members rather than locals of a test: they are still there when TearDown closes
    // the library.
    QTemporaryDir install;
    SettingsSandbox sandbox;
    RecordingSink sink;
    korvo::test::RecordingInterfaceTag items;
    st_hardware_custom hardware;
    FakeTreeCtrl configTree;
    QLibrary library;
};

TEST_F(JapaneseProtocol, TheChannelsParametersShowTheDictionarysTexts)
{
    WriteDictionary(kFixtureDictionary);
    SetInfo();
    EXPECT_TRUE(Errors().isEmpty()) << Errors().join(u'\n').toStdString();
    ASSERT_EQ(call<decltype(&::UserConfigOpen)>("UserConfigOpen")(1, 0, 0, &configTree, &items), 1);
    CAppParam* timeout = ChannelParam(QStringLiteral("GEN_GROUP_GENERAL\\GEN_TIMEOUT"));
    ASSERT_NE(timeout, nullptr);
    // The second argument picks the language: 1 gives the dictionary's text, 0 the English one.
    // Help and unit are asked without such a choice and come back translated.
    EXPECT_EQ(timeout->GetName(nullptr, 1), QStringLiteral("I/O接続タイムアウト"));
    EXPECT_EQ(timeout->GetName(nullptr, 0), QStringLiteral("I/O connection time-out"));
    EXPECT_EQ(timeout->GetHelp(), QStringLiteral("I/O接続の最小タイムアウト"));
    EXPECT_EQ(timeout->GetUnit(), QStringLiteral("ミリ秒"));
    CAppParam* size = ChannelParam(QStringLiteral("GEN_GROUP_GENERAL\\GEN_INPUT_MAX_SIZE"));
    ASSERT_NE(size, nullptr);
    EXPECT_EQ(size->GetName(nullptr, 1), QStringLiteral("Maximum input size")) << "not in this dictionary";
}

TEST_F(JapaneseProtocol, EachConfigurationInfoStepReportsAMissingDictionaryAndShowsEnglish)
{
    for (int step = 1; step <= 2; ++step) {
        SetInfo();
        // The sink is not cleared between the steps, so the count grows with them: one error after
        // the first, two after the second. A failure remembered from step 1 and not reported again
        // would leave the size at 1.
        ASSERT_EQ(Errors().size(), step) << Errors().join(u'\n').toStdString();
        EXPECT_TRUE(
            Errors().constLast().contains(QStringLiteral("CDictionary::Load関数で例外が発生しました。")))
            << Errors().constLast().toStdString();
    }
    ASSERT_EQ(call<decltype(&::UserConfigOpen)>("UserConfigOpen")(1, 0, 0, &configTree, &items), 1);
    CAppParam* timeout = ChannelParam(QStringLiteral("GEN_GROUP_GENERAL\\GEN_TIMEOUT"));
    ASSERT_NE(timeout, nullptr);
    EXPECT_EQ(timeout->GetName(nullptr, 1), QStringLiteral("I/O connection time-out"));
}

TEST_F(JapaneseProtocol, ALaterStepAddsTheEntriesOfADictionaryThatCameLater)
{
    // The first step runs without a dictionary, and the file appears only afterwards. The open
    // comes last, because the second step must have added the texts before the parameters are
    // read.
    SetInfo();
    WriteDictionary(kFixtureDictionary);
    SetInfo();
    ASSERT_EQ(call<decltype(&::UserConfigOpen)>("UserConfigOpen")(1, 0, 0, &configTree, &items), 1);
    CAppParam* timeout = ChannelParam(QStringLiteral("GEN_GROUP_GENERAL\\GEN_TIMEOUT"));
    ASSERT_NE(timeout, nullptr);
    EXPECT_EQ(timeout->GetUnit(), QStringLiteral("ミリ秒"));
}

} // namespace
