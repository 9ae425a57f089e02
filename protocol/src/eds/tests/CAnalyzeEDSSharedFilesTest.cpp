/*
 * Runs the analyser over the shared collection of EDS files instead of generated texts. Real files
 * must be accepted and agree with the README table on product name and vendor code, negative files
 * must be refused, and shortened copies may go either way. Whenever a file is refused, every error
 * has to name it. One analyser, initialised in SetUp, serves all files of a test, while each file
 * gets a new device group and an emptied message list.
 */
#include "EdsTestHost.h"

#include <gtest/gtest.h>

#include <QFile>

#include <map>

namespace {

using namespace eds::test;

struct Identity
{
    QString productName;
    quint32 vendorCode = 0;
};

// The device and vendor code columns of the table in the folder's README.
std::map<std::string, Identity> ReadmeTable()
{
    std::map<std::string, Identity> table;
    for (const auto& [name, cells] : SharedEdsReadmeRows()) {
        bool isNumber = false;
        // Only a plain decimal number converts here, so rows without one, such as a heading, are
        // left out of the table.
        const quint32 vendor = cells.at(3).toUInt(&isNumber);
        if (isNumber)
            table[name] = Identity{cells.at(2), vendor};
    }
    return table;
}

class SharedEdsFiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        KORVO_REQUIRE_SHARED_EDS();
        // A fatal failure in SetUp keeps the test body from running, so no test works with an
        // analyser that has no table.
        ASSERT_EQ(analyzer.Init(CAnalyzeEDS::MODE_FULL), 1);
    }

    // Runs on the file: accepted, or refused with an error naming the file.
    void ExpectAcceptedOrNamed(const QString& path, const QString& fileName)
    {
        host.ClearMessages();
        auto device = NewDevice();
        const int result = analyzer.Run(path, device.get());
        // A failed ASSERT leaves only this helper, so the caller's loop goes on with the next
        // file.
        ASSERT_TRUE(result == 0 || result == 1);
        if (result == 1)
            return;
        const QStringList errors = host.MessagesAt(0);
        // Without this check a refusal that reports nothing would pass, because the loop below
        // would have no error to look at.
        ASSERT_FALSE(errors.isEmpty()) << path.toStdString();
        for (const QString& error : errors)
            EXPECT_TRUE(error.contains(fileName)) << error.toStdString();
    }

    Host host;
    CAnalyzeEDS analyzer;
};

TEST_F(SharedEdsFiles, EveryRealFileIsAnalysed)
{
    const std::map<std::string, Identity> table = ReadmeTable();
    // An empty collection would otherwise let the loop pass without checking anything.
    ASSERT_FALSE(korvo::test::sharedEdsFiles().empty());
    for (const auto& file : korvo::test::sharedEdsFiles()) {
        const std::string name = file.filename().string();
        SCOPED_TRACE(name);
        host.ClearMessages();
        auto device = NewDevice();
        int warning = 0;
        ASSERT_EQ(analyzer.Run(QString::fromStdString(file.string()), device.get(), &warning), 1)
            << host.messages.join('\n').toStdString();
        EXPECT_TRUE(host.MessagesAt(0).isEmpty()) << host.MessagesAt(0).join('\n').toStdString();
        const auto row = table.find(name);
        // Each real file needs a README row with a decimal vendor code. Stopping here also keeps
        // the end iterator from being dereferenced below.
        ASSERT_NE(row, table.end()) << "not in the README table";
        quint32 vendor = 0;
        ASSERT_EQ(device->GetValue(QStringLiteral("Device\\VendCode"), vendor), 1);
        EXPECT_EQ(vendor, row->second.vendorCode);
        EXPECT_EQ(device->GetName(), row->second.productName);
        qint32 type = -1;
        ASSERT_EQ(device->GetValue(QStringLiteral("EDS_TYPE"), type), 1);
        EXPECT_EQ(type, 2);
        EXPECT_EQ(device->IsFlagsEnable(CAppParam::FLAG_HIDDEN), 0);
    }
}

TEST_F(SharedEdsFiles, NegativeFilesAreRefusedWithTheirName)
{
    ASSERT_FALSE(korvo::test::sharedNegativeEdsFiles().empty());
    for (const auto& file : korvo::test::sharedNegativeEdsFiles()) {
        SCOPED_TRACE(file.filename().string());
        host.ClearMessages();
        auto device = NewDevice();
        EXPECT_EQ(analyzer.Run(QString::fromStdString(file.string()), device.get()), 0);
        const QStringList errors = host.MessagesAt(0);
        ASSERT_FALSE(errors.isEmpty());
        for (const QString& error : errors)
            EXPECT_TRUE(error.contains(QString::fromStdString(file.filename().string())))
                << error.toStdString();
    }
}

// Files cut short at many places (the ends of sections and statements
// included, and both sides of the read buffer's boundary) never crash the
// analyser: each is accepted or refused with a message naming it.
TEST_F(SharedEdsFiles, FilesCutShortAreAcceptedOrRefusedByName)
{
    korvo::test::ScopedTempDir folder;
    for (const auto& file : korvo::test::sharedEdsFiles()) {
        SCOPED_TRACE(file.filename().string());
        const std::vector<unsigned char> bytes = korvo::test::readFileBytes(file);
        // Begins with cuts in the first bytes, the empty file included.
        std::vector<size_t> offsets = {0, 1, 2, 7};
        // Forty evenly spaced cuts, none at the full length: a file of 8200 bytes is cut at 200,
        // 400 and so on up to 8000.
        for (size_t step = 1; step <= 40; ++step)
            offsets.push_back(bytes.size() * step / 41);
        for (size_t boundary :
             {size_t(CAnalyzeEDS::kReadBufferSize - 1), size_t(CAnalyzeEDS::kReadBufferSize),
              size_t(CAnalyzeEDS::kReadBufferSize + 1)})
            offsets.push_back(boundary);
        // The list holds 47 offsets by now, so at most 33 more are added, from the start of the
        // file on. A cut after '[' leaves a header open, one after ';' ends on a complete
        // statement.
        for (size_t i = 0; i < bytes.size() && offsets.size() < 80; ++i) {
            if (bytes[i] == '[' || bytes[i] == ';')
                offsets.push_back(i + 1);
        }
        for (size_t offset : offsets) {
            // The offsets around the buffer size can lie beyond a small file. An offset equal to
            // the size is kept and gives the whole file.
            if (offset > bytes.size())
                continue;
            // The offset is part of the name, so a failure tells where the file was cut.
            const std::string name = "cut_" + std::to_string(offset) + ".eds";
            korvo::test::writeFileBytes(folder / name,
                                        {bytes.begin(), bytes.begin() + static_cast<long>(offset)});
            ExpectAcceptedOrNamed(QString::fromStdString((folder / name).string()),
                                  QString::fromStdString(name));
        }
    }
}

} // namespace
