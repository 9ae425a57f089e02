/*
 * Hands damaged binary parameter files to the loader and checks the error text it answers with.
 * The damaged bytes are the golden file cut short, the golden file with one word replaced, or a
 * small file built with KelElementWriter. outcomeOf writes them to a temporary file and returns
 * the result of kelLoadOutcome as a string, which the tests compare by its beginning. The last
 * test does the same with a folder of stored inputs, where loading is also an accepted result.
 */
#include "CAppException.h"
#include "CAppStreamBin.h"
#include "KelTestStreamBin.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

namespace {

using korvo::test::readFileBytes;
using korvo::test::ScopedTempDir;
using korvo::test::writeFileBytes;

const std::filesystem::path& dataDir()
{
    static const std::filesystem::path dir = std::filesystem::path(KORVO_SOURCE_DIR) / "framework/tests/data";
    return dir;
}

QByteArray golden()
{
    // Each call reads the file again, and the array copies the bytes, so the result outlives the
    // vector.
    const std::vector<unsigned char> bytes = readFileBytes(dataDir() / "streambin-worked-example.bin");
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

// The golden file with one word replaced.
QByteArray patched(int offset, quint32 value)
{
    // The golden bytes go in first, so an offset counts from the start of the file.
    KelElementWriter writer;
    writer.Bytes(golden());
    writer.PutWord(offset, value);
    return writer.Data();
}

// A file whose data section holds the element the function writes, with
// the names given.
QByteArray withData(const std::function<void(KelElementWriter&)>& data, const QStringList& names)
{
    KelElementWriter writer;
    writer.Header();
    // Open gives the position that Close needs to complete the element, so whatever the function
    // writes in between becomes the content of the section. The names follow the closed data
    // section.
    const int section = writer.Open();
    data(writer);
    writer.Close(section, CAppStreamBin::ID_DATA_SECTION, 0x803);
    writer.Names(names);
    return writer.Data();
}

// A group element holding only the given fields.
void group(KelElementWriter& writer, quint32 classIndex, const std::function<void(KelElementWriter&)>& fields)
{
    // classIndex is a position in the name table, so the caller's list must hold the class name
    // there.
    const int param = writer.Open();
    fields(writer);
    writer.Close(param, classIndex, 0x802);
}

struct Damage
{
    const char* name;
    // A function rather than the bytes, so each file is built only when its row is run.
    std::function<QByteArray()> bytes;
    const char* message; // the start of the message
};

std::string outcomeOf(const QByteArray& bytes, const std::filesystem::path& file)
{
    writeFileBytes(file, std::vector<unsigned char>(bytes.cbegin(), bytes.cend()));
    return kelLoadOutcome(QString::fromStdString(file.string()));
}

} // namespace

TEST(KelStreamBinDamage, EveryCutOfTheFileIsRefused)
{
    ScopedTempDir dir;
    const QByteArray bytes = golden();
    // Starts with the empty file and stops one byte short of the whole one, which would load.
    for (qsizetype length = 0; length < bytes.size(); ++length) {
        const std::string outcome = outcomeOf(bytes.left(length), dir / "cut.bin");
        // rfind with position 0 can match only at the start, so this is a test of the beginning of
        // the text.
        EXPECT_EQ(outcome.rfind("Exception >", 0), 0u) << "cut at " << length << ": " << outcome;
        EXPECT_NE(outcome.find("cut.bin"), std::string::npos) << outcome;
    }
}

TEST(KelStreamBinDamage, DamagedFilesGiveTheirError)
{
    // The rows refer to these names by position: 0 is the class of the group and 2 is the field
    // name Key.
    const QStringList groupNames = {QStringLiteral("CAppParamGroup"), QStringLiteral("Param"),
                                    QStringLiteral("Key"), QStringLiteral("CAppParamNumeric")};
    // The offsets hold for the golden file only. An element starts with three words: its end, its
    // name or class index, and its type. The root starts at 56, so 60 is its class index and 64
    // its type; its first field starts at 68, with the name index at 72, the type at 76 and the
    // value at 80. The name characters start at 428, two bytes each. ROOT and its terminator take
    // 10 bytes, so a zero word at 438 makes two empty names.
    const Damage cases[] = {
        {"data section ends beyond the file", [] { return patched(44, 800); }, "Exception >Bad data format"},
        {"root ends beyond its section", [] { return patched(56, 420); }, "Exception >Bad data format"},
        {"field ends beyond its parameter", [] { return patched(180, 420); }, "Exception >Bad data format"},
        {"child ends beyond its field", [] { return patched(192, 600); }, "Exception >Bad data format"},
        {"a loop: an element ending before its data", [] { return patched(68, 60); },
         "Exception >Bad data format"},
        {"an element ending at its own start", [] { return patched(204, 204); },
         "Exception >Bad data format"},
        {"name index out of range", [] { return patched(72, 22); }, "Exception >Bad data index"},
        {"class index out of range", [] { return patched(60, 0x7FFFFFFF); }, "Exception >Bad data index"},
        {"string value index out of range", [] { return patched(80, 1000); }, "Exception >Bad data index"},
        {"unknown top-level section", [] { return patched(4, 0xFFFF0009u); }, "Exception >Bad data index"},
        {"a section of another type", [] { return patched(8, 0x802); }, "Exception >Invalid Data"},
        {"header section missing",
         [] {
             // Header() is not called here, so the file starts with an empty data section.
             KelElementWriter writer;
             const int section = writer.Open();
             writer.Close(section, CAppStreamBin::ID_DATA_SECTION, 0x803);
             writer.Names({});
             return writer.Data();
         },
         "Exception >Bad pointer"},
        {"name used twice in a table", [] { return patched(428 + 2 * 5, 0); }, "Exception >Bad file format"},
        {"unknown class", [] { return patched(682, 0x00590058u); }, "Exception >Bad pointer"},
        {"a type that does not match the member: number for a string", [] { return patched(76, 19); },
         "Exception >Bad Field"},
        {"a type that does not match the member: string for the children",
         [] { return patched(188, 0x2800); }, "Exception >Bad Field"},
        {"a number stored as a list", [] { return patched(156, 0x2013); }, "Exception >Bad Field"},
        {"a field type without a width", [] { return patched(124, 0x0F); }, "Exception >Bad data format"},
        {"a child that is no parameter", [] { return patched(200, 19); }, "Exception >Bad data format"},
        {"children field without the list bit", [] { return patched(188, 0x802); },
         "Exception >Bad data format"},
        {"a variant of a type with no value", [] { return patched(292, 0x801); }, "Exception >Invalid Data"},
        {"root that is not a group", [] { return patched(60, 19); }, "Exception >Bad file"},
        {"data that is no parameter", [] { return patched(64, 19); }, "Exception >Bad file"},
        {"a field named twice",
         [groupNames] {
             return withData(
                 [](KelElementWriter& writer) {
                     group(writer, 0, [](KelElementWriter& fields) {
                         fields.WordField(2, 0x800, 2);
                         fields.WordField(2, 0x800, 2);
                     });
                 },
                 groupNames);
         },
         "Exception >Record name already exist"},
        {"fields differing only in case",
         [] {
             // Key and KEY are different entries of the name table, so the clash appears only when
             // the fields of one group are gathered by name.
             return withData(
                 [](KelElementWriter& writer) {
                     group(writer, 0, [](KelElementWriter& fields) {
                         fields.WordField(1, 0x800, 0);
                         fields.WordField(2, 0x800, 0);
                     });
                 },
                 {QStringLiteral("CAppParamGroup"), QStringLiteral("Key"), QStringLiteral("KEY")});
         },
         "Exception >Record name already exist"},
        {"parameters nested without end",
         [] {
             return withData(
                 [](KelElementWriter& writer) {
                     // Each level opens two elements, a group and its list of children, so groups
                     // stand at even positions and lists at odd ones.
                     std::vector<int> open;
                     for (int depth = 0; depth < 2000; ++depth) {
                         open.push_back(writer.Open());
                         open.push_back(writer.Open());
                     }
                     // Closes from the innermost element outwards. The test comes before the
                     // decrement, so i runs from 3999 down to 0 without wrapping below zero.
                     for (size_t i = open.size(); i-- > 0;)
                         writer.Close(open[i], i % 2 ? 1 : 0, i % 2 ? 0x2802 : 0x802);
                 },
                 {QStringLiteral("CAppParamGroup"), QStringLiteral("Param")});
         },
         "Exception >Bad data format"},
        {"a header cut inside the data",
         [] {
             // Eight bytes cannot hold the three words, 12 bytes, that start an element.
             return withData([](KelElementWriter& writer) { writer.Bytes(QByteArray(8, '\x01')); },
                             {QStringLiteral("CAppParamGroup")});
         },
         "Exception >Bad file size"},
    };
    ScopedTempDir dir;
    for (const Damage& damage : cases) {
        const std::string outcome = outcomeOf(damage.bytes(), dir / "damaged.bin");
        EXPECT_EQ(outcome.rfind(damage.message, 0), 0u) << damage.name << ": " << outcome;
        EXPECT_NE(outcome.find("damaged.bin"), std::string::npos) << damage.name << ": " << outcome;
    }
}

TEST(KelStreamBinDamage, RegressionCorpusLoadsOrFailsCleanly)
{
    const std::filesystem::path corpus = dataDir() / "streambin-corpus";
    // The directory iterator below throws if the folder is missing, so this stops the test first
    // with the path in the message.
    ASSERT_TRUE(std::filesystem::is_directory(corpus)) << corpus;
    int inputs = 0;
    for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
        if (!entry.is_regular_file())
            continue;
        ++inputs;
        const std::string outcome = kelLoadOutcome(QString::fromStdString(entry.path().string()));
        // An empty outcome is a successful load and "null" a load that returned no object.
        EXPECT_TRUE(outcome.empty() || outcome == "null" || outcome.rfind("Exception >", 0) == 0)
            << entry.path() << ": " << outcome;
    }
    // Without this count an empty folder would let the test pass with nothing checked.
    EXPECT_GT(inputs, 0);
}
