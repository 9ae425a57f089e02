/*
 * Checks that parameter trees survive the binary stream: saved to a file and loaded, kept as an
 * undo snapshot and restored, cloned, or merged into another tree. Helpers build the trees, and
 * small parameter classes with their own Serialize test how members are matched by name. Whole
 * trees are mostly compared through kelTreeBytes, with getters used to check single values and
 * types. Groups own the children given to them with SetAt, while loaded trees, snapshots and new
 * clones belong to the caller. The switch for 8-bit names is shared by all loads, so the test that
 * sets it must set it back.
 */
#include "CAppDynamic.h"
#include "CAppException.h"
#include "CAppParamAddress.h"
#include "CAppParamArray.h"
#include "CAppParamEnumMulti.h"
#include "CAppParamEnumSingle.h"
#include "CAppParamGroup.h"
#include "CAppParamListKey.h"
#include "CAppParamNumeric.h"
#include "CAppParamValue.h"
#include "CAppRecord.h"
#include "CAppRuleParam.h"
#include "CAppStreamBin.h"
#include "CAppStreamBinClone.h"
#include "CAppStringList.h"
#include "CAppToolsBinMemory.h"
#include "KelTestHost.h"
#include "KelTestParams.h"
#include "KelTestStreamBin.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace {

using korvo::test::readFileBytes;
using korvo::test::ScopedTempDir;
using korvo::test::writeFileBytes;

QString pathOf(const std::filesystem::path& path)
{
    return QString::fromStdString(path.string());
}

std::filesystem::path goldenFile()
{
    return std::filesystem::path(KORVO_SOURCE_DIR) / "framework/tests/data/streambin-worked-example.bin";
}

QByteArray fileBytes(const std::filesystem::path& path)
{
    const std::vector<unsigned char> bytes = readFileBytes(path);
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

void writeBytes(const std::filesystem::path& path, const QByteArray& bytes)
{
    writeFileBytes(path, std::vector<unsigned char>(bytes.cbegin(), bytes.cend()));
}

// The tree of the worked layout: a group "ROOT" holding the number N = 5.
std::unique_ptr<CAppParamGroup> workedExample()
{
    // The result has to match the golden file byte for byte, so a change to a key, type or value
    // here also needs a new golden file.
    auto root = std::make_unique<CAppParamGroup>();
    root->SetKey(QStringLiteral("ROOT"));
    auto* number = new CAppParamNumeric();
    number->SetType(CAppVariant::VT_UI4);
    number->SetVariant(CAppVariant(quint32(5)));
    root->SetAt(QStringLiteral("N"), number);
    return root;
}

template <typename T> T* child(CAppParamGroup& group, const QString& key)
{
    // Starts as null, so a lookup that sets nothing gives null. The key may be a path: DEVICES\RPI
    // finds RPI inside the group DEVICES.
    T* found = nullptr;
    group.GetAt<T>(key, found);
    return found;
}

// A tree holding every parameter kind, in nested groups.
std::unique_ptr<CAppParamGroup> everyKind()
{
    auto root = std::make_unique<CAppParamGroup>(QStringLiteral("Everything"), QStringLiteral("REF"));
    root->SetKey(QStringLiteral("CHANNEL"));
    // The first argument is the flags to clear and the second the flags to set, so the developer
    // flag is the only one the round trip should return.
    root->ModifyFlags(0, CAppParam::FLAG_DEVELOPER);

    // The last character does not fit in 8 bits, so the value comes back only if full 16-bit
    // characters are stored.
    auto* text = new CAppParamValue(QStringLiteral("A text"));
    text->SetVariant(CAppVariant(QStringLiteral("\u00e9t\u00e9 \u4e2d")));
    root->SetAt(QStringLiteral("TEXT"), text);
    auto* real = new CAppParamValue();
    real->SetVariant(CAppVariant(2.5));
    root->SetAt(QStringLiteral("REAL"), real);
    // All eight bytes differ, so a lost half or swapped words would change the value.
    auto* wide = new CAppParamValue();
    wide->SetVariant(CAppVariant(quint64(0x0123456789ABCDEFull)));
    wide->SetBitSize(64);
    root->SetAt(QStringLiteral("WIDE"), wide);

    auto* devices = new CAppParamGroup(QStringLiteral("Devices"));
    root->SetAt(QStringLiteral("DEVICES"), devices);
    // Negative 16-bit values show whether the sign is kept: -7 read as unsigned would be 65529.
    auto* number = new CAppParamNumeric(QStringLiteral("RPI"));
    number->SetType(CAppVariant::VT_I2);
    number->SetMinValue(CAppVariant(qint16(-10)));
    number->SetMaxValue(CAppVariant(qint16(3200)));
    number->SetDefaultValue(CAppVariant(qint16(10)));
    number->SetVariant(CAppVariant(qint16(-7)));
    number->SetUnit(QStringLiteral("ms"));
    devices->SetAt(QStringLiteral("RPI"), number);

    auto* single = new CAppParamEnumSingle(QStringLiteral("Trigger"));
    single->AddEntry(1, QStringLiteral("Cyclic"));
    single->AddEntry(2, QStringLiteral("Change of state"));
    single->SetDefaultValue(2);
    devices->SetAt(QStringLiteral("TRIGGER"), single);

    auto* multi = new CAppParamEnumMulti(QStringLiteral("Options"));
    multi->AddEntry(0, 1, 4, QStringLiteral("Four"));
    multi->AddEntry(1, 0, 8, QStringLiteral("Eight"));
    devices->SetAt(QStringLiteral("OPTIONS"), multi);

    // A null position appends, so "second" ends up at index 1. The mixed case shows that keys in
    // the list are stored as given.
    auto* keys = new CAppParamListKey(QStringLiteral("Keys"));
    keys->InsertAfter(QStringLiteral("FIRST"), nullptr);
    keys->InsertAfter(QStringLiteral("second"), nullptr);
    devices->SetAt(QStringLiteral("KEYS"), keys);

    auto* array = new CAppParamArray(QStringLiteral("Raw"));
    // The length is passed because the data starts with a zero byte and would otherwise look like
    // an empty string.
    array->SetData("\x00\x01\xFF\x7F", 4);
    array->SetDumpOptions(3);
    devices->SetAt(QStringLiteral("RAW"), array);

    auto* address = new CAppParamAddress(QStringLiteral("IP"));
    address->SetPartNumber(4);
    address->SetMax(255);
    address->SetSeparator(QStringLiteral("."));
    address->SetData("\xC0\xA8\x01\x02", 4);
    address->SetDefaultValue(QByteArray("\x7F\x00\x00\x01", 4));
    devices->SetAt(QStringLiteral("IP"), address);

    // A group without children must come back as a group with count 0, not vanish.
    devices->SetAt(QStringLiteral("EMPTY"), new CAppParamGroup());
    return root;
}

// Members of the snapshot classes below, so that the member lists of two
// versions of a class can meet in one file.
struct OldVersion : CAppParam
{
    // The starting values are not zero, so a member that was left alone can be told from one that
    // was cleared.
    quint32 kept = 11;
    quint32 dropped = 22;
    qint64 wide = -5;
    QStringList strings;
    // The same method serves both directions. SetName names the next member and _Do takes it by
    // reference, so that it can be read from or written to.
    void Serialize(CAppRecord* record) override
    {
        CAppParam::Serialize(record);
        record->SetName(QStringLiteral("Kept"));
        record->_Do(kept);
        record->SetName(QStringLiteral("Dropped"));
        record->_Do(dropped);
        record->SetName(QStringLiteral("wide"));
        record->_Do(wide);
        record->SetName(QStringLiteral("Strings"));
        record->_Do(strings);
    }
};

struct NewVersion : CAppParam
{
    quint32 kept = 0;
    // Has no counterpart in OldVersion, so its 33 must still be there after reading an old
    // snapshot.
    quint32 added = 33;
    qint64 wide = 0;
    // OldVersion holds the same strings in a QStringList, so the two containers must share one
    // stored form.
    CAppStringList strings;
    void Serialize(CAppRecord* record) override
    {
        CAppParam::Serialize(record);
        // KEPT, WIDE and strings differ from the old names in case only.
        record->SetName(QStringLiteral("KEPT"));
        record->_Do(kept);
        record->SetName(QStringLiteral("Added"));
        record->_Do(added);
        record->SetName(QStringLiteral("WIDE"));
        record->_Do(wide);
        record->SetName(QStringLiteral("strings"));
        record->_Do(strings);
    }
};

// A parameter whose member names follow its style, read first: objects of
// one class that name the same places differently (swapped, made at run
// time from the key, or asked in another case when loading than when
// saving), so that
// the names one object of the class gave cannot stand in for another's.
class KelRenamedParam : public CAppParam
{
    KEL_DECLARE_DYNCREATE(KelRenamedParam)

public:
    quint32 style = 0;
    quint32 first = 0;
    quint32 second = 0;
    void Serialize(CAppRecord* record) override
    {
        CAppParam::Serialize(record);
        record->SetName(QStringLiteral("Style"));
        // Must come before the switch: when loading, style holds its stored value only after this
        // call.
        record->_Do(style);
        QString names[2];
        switch (style) {
        case 0:
            names[0] = QStringLiteral("Alpha");
            names[1] = QStringLiteral("Beta");
            break;
        case 1:
            names[0] = QStringLiteral("Beta");
            names[1] = QStringLiteral("Alpha");
            break;
        case 2:
            // An object with the key P3 uses Member_P3 and P3_Second, so no two objects of this
            // style in one group share these names. The key has to be loaded by the time this
            // runs.
            names[0] = QStringLiteral("Member_") + GetKey();
            names[1] = GetKey() + QStringLiteral("_Second");
            break;
        default:
            names[0] = record->IsModeLoad() ? QStringLiteral("gamma") : QStringLiteral("GAMMA");
            // Saving puts second under Alpha, a name that other styles use too, while loading asks
            // for DELTA. A loader that went by position or by another object's names would fill
            // second with a value instead of leaving it at 0.
            names[1] = record->IsModeLoad() ? QStringLiteral("DELTA") : QStringLiteral("Alpha");
            break;
        }
        record->SetName(names[0]);
        record->_Do(first);
        record->SetName(names[1]);
        record->_Do(second);
    }

private:
    // Gives CAppDynamic access to the private _ResourcesInit.
    friend class CAppDynamic;
    static void _ResourcesInit(CAppResources*) {}
};

KEL_IMPLEMENT_DYNCREATE(KelRenamedParam, CAppParam)
KEL_IMPLEMENT_REGISTER(KelRenamedParam, u"Param Kel Renamed")

const CAppDynamic::ST_REGISTRATION kRenamedClasses[] = {KEL_REGISTRATION_ROW(KelRenamedParam)};

// Selects by key: everything but the keys it names.
struct RejectKeys : CAppRuleParam
{
    QStringList rejected;
    // Optional. When set, it must point to a flag that outlives the rule.
    bool* deleted = nullptr;
    // Lets a test see that the rule was destroyed, since it cannot look at the rule itself after
    // handing it over.
    ~RejectKeys() override
    {
        if (deleted)
            *deleted = true;
    }
    // 0 leaves the parameter out and 1 keeps it. The comparison is case-sensitive, so the keys
    // must be listed exactly as the tree holds them.
    int Run(CAppParam* param) override { return rejected.contains(param->GetKey()) ? 0 : 1; }
};

// A parameter whose value cannot be stored.
struct Unstorable : CAppParam
{
    CAppVariant value{true};
    // The base members go through first, so saving fails in the middle of the object and not
    // before anything was produced.
    void Serialize(CAppRecord* record) override
    {
        CAppParam::Serialize(record);
        record->SetName(QStringLiteral("Value"));
        record->_Do(value);
    }
};

} // namespace

TEST(KelStreamBin, WorkedExampleIsWrittenByteForByte)
{
    ScopedTempDir dir;
    const auto file = dir / "example.bin";
    auto root = workedExample();
    // A null rule selects the whole tree.
    CAppStreamBin::Save(root.get(), pathOf(file), nullptr);
    EXPECT_EQ(fileBytes(file), fileBytes(goldenFile()));
}

TEST(KelStreamBin, WorkedExampleLoadsBack)
{
    // Load returns a raw pointer that the caller must delete, hence the unique_ptr.
    std::unique_ptr<CAppParamGroup> root(CAppStreamBin::Load(pathOf(goldenFile())));
    ASSERT_TRUE(root);
    EXPECT_EQ(root->GetClassName().toStdString(), "CAppParamGroup");
    EXPECT_EQ(root->GetKey().toStdString(), "ROOT");
    ASSERT_EQ(root->GetCount(), 1u);
    auto* number = child<CAppParamNumeric>(*root, QStringLiteral("N"));
    ASSERT_TRUE(number);
    // The parent link is not in the child's data; it has to be set again when the group takes the
    // child.
    EXPECT_EQ(number->GetParent(), root.get());
    EXPECT_EQ(quint32(number->GetType()), 19u);
    EXPECT_EQ(number->GetVariant().GetType(), CAppVariant::VT_UI4);
    EXPECT_EQ(number->GetVariant().RawUnsigned(), 5u);
    // No maximum was set before saving, so an unset variant must come back empty and not as the
    // number 0.
    EXPECT_TRUE(number->GetMaxValue().IsEmpty());
    // Writing the loaded tree out again also covers members that have no check of their own above.
    EXPECT_EQ(kelTreeBytes(root.get()), fileBytes(goldenFile()));
}

TEST(KelStreamBin, EveryKindRoundTrips)
{
    ScopedTempDir dir;
    const auto file = dir / "every.bin";
    auto original = everyKind();
    CAppStreamBin::Save(original.get(), pathOf(file), nullptr);
    std::unique_ptr<CAppParamGroup> loaded(CAppStreamBin::Load(pathOf(file)));
    ASSERT_TRUE(loaded);
    // Compares the trees as a whole. The checks that follow read values through getters, because
    // an error made the same way in both trees would not show in their bytes.
    EXPECT_EQ(kelTreeBytes(loaded.get()), kelTreeBytes(original.get()));
    EXPECT_EQ(loaded->GetRef().toStdString(), "REF");
    EXPECT_EQ(loaded->GetFlags(), quint32(CAppParam::FLAG_DEVELOPER));
    auto* text = child<CAppParamValue>(*loaded, QStringLiteral("TEXT"));
    ASSERT_TRUE(text);
    EXPECT_EQ(text->GetVariant().ToString(), QStringLiteral("\u00e9t\u00e9 \u4e2d"));
    auto* real = child<CAppParamValue>(*loaded, QStringLiteral("REAL"));
    ASSERT_TRUE(real);
    EXPECT_EQ(real->GetVariant().GetType(), CAppVariant::VT_R8);
    EXPECT_EQ(real->GetVariant().RawReal(), 2.5);
    auto* wide = child<CAppParamValue>(*loaded, QStringLiteral("WIDE"));
    ASSERT_TRUE(wide);
    EXPECT_EQ(wide->GetVariant().RawUnsigned(), 0x0123456789ABCDEFull);
    auto* number = child<CAppParamNumeric>(*loaded, QStringLiteral("DEVICES\\RPI"));
    ASSERT_TRUE(number);
    EXPECT_EQ(number->GetVariant().GetType(), CAppVariant::VT_I2);
    EXPECT_EQ(number->GetVariant().RawSigned(), -7);
    EXPECT_EQ(number->GetMinValue().RawSigned(), -10);
    auto* keys = child<CAppParamListKey>(*loaded, QStringLiteral("DEVICES\\KEYS"));
    ASSERT_TRUE(keys);
    EXPECT_EQ(keys->GetAt(1u).toStdString(), "second");
    auto* address = child<CAppParamAddress>(*loaded, QStringLiteral("DEVICES\\IP"));
    ASSERT_TRUE(address);
    // Built with the stored size, so a wrong length fails as well as a wrong byte.
    EXPECT_EQ(QByteArray(address->GetData(), static_cast<qsizetype>(address->GetSize())),
              QByteArray("\xC0\xA8\x01\x02", 4));
    auto* empty = child<CAppParamGroup>(*loaded, QStringLiteral("DEVICES\\EMPTY"));
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->GetCount(), 0u);
}

TEST(KelStreamBin, MembersMeetByNameAcrossVersions)
{
    OldVersion old;
    old.SetKey(QStringLiteral("P"));
    // Two strings that differ only in case and a null one: entries must be neither merged nor
    // dropped, unlike member names, where case does not count.
    old.strings = {QStringLiteral("b"), QStringLiteral("B"), QString()};
    std::unique_ptr<CAppToolsBin::Stream> snapshot(CAppStreamBin::CreateUndo(&old));
    NewVersion current;
    // The snapshot of one class is applied to an object of another. The given object is filled in
    // place, and only the member names have to agree.
    CAppStreamBin::MakeUndo(snapshot.get(), &current);
    EXPECT_EQ(current.GetKey().toStdString(), "P");
    EXPECT_EQ(current.kept, 11u);  // names match without regard to case
    EXPECT_EQ(current.added, 33u); // absent from the file: kept
    EXPECT_EQ(current.wide, -5);
    EXPECT_EQ(current.strings.ToStringList(), old.strings); // an array read into a list

    // And back: a list read into an array.
    current.strings.AddTail(QStringLiteral("tail"));
    // The snapshot now holds four strings, the three from before and "tail", under the name
    // "strings", which must reach the old member "Strings".
    std::unique_ptr<CAppToolsBin::Stream> back(CAppStreamBin::CreateUndo(&current));
    CAppStreamBin::MakeUndo(back.get(), &old);
    EXPECT_EQ(old.strings, current.strings.ToStringList());
    // NewVersion wrote no such member, so the value of the old object stays.
    EXPECT_EQ(old.dropped, 22u);
}

TEST(KelStreamBin, ObjectsOfOneClassNamingTheirMembersDifferentlyKeepTheirValues)
{
    // Loading creates objects by class name, so the test class must be bound for as long as this
    // test saves and loads.
    KelTestClassScope classes{kRenamedClasses};
    ASSERT_TRUE(classes.bound);
    // Styles alternate so that each object follows one with other names. Row 0 stores 1 as Alpha
    // and 2 as Beta; row 1 stores 3 as Beta and 4 as Alpha. If the names of row 0 were reused for
    // row 1, it would load 4 and 3. The two rows of style 2 differ through their keys, and the
    // later rows return to styles already seen.
    const struct
    {
        quint32 style;
        quint32 first;
        quint32 second;
    } rows[] = {{0, 1, 2}, {1, 3, 4}, {2, 10, 11}, {2, 20, 21},
                {3, 5, 6}, {0, 7, 8}, {1, 9, 12},  {3, 13, 14}};
    CAppParamGroup root(QStringLiteral("Root"));
    root.SetKey(QStringLiteral("ROOT"));
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        auto* param = new KelRenamedParam();
        param->style = rows[i].style;
        param->first = rows[i].first;
        param->second = rows[i].second;
        // Gives the keys P0 to P7, from which style 2 makes its names, so the key has to be set
        // before saving.
        root.SetAt(QStringLiteral("P%1").arg(i), param);
    }
    ScopedTempDir dir;
    const auto file = dir / "renamed.bin";
    CAppStreamBin::Save(&root, pathOf(file), nullptr);
    std::unique_ptr<CAppParamGroup> loaded(CAppStreamBin::Load(pathOf(file)));
    ASSERT_TRUE(loaded);
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        auto* param = child<KelRenamedParam>(*loaded, QStringLiteral("P%1").arg(i));
        ASSERT_TRUE(param) << i;
        EXPECT_EQ(param->style, rows[i].style) << i;
        EXPECT_EQ(param->first, rows[i].first) << i;
        // Style 3 loads "gamma", which meets the "GAMMA" saved, and asks for
        // a "DELTA" never saved: that member stays as it was made.
        EXPECT_EQ(param->second, rows[i].style == 3 ? 0u : rows[i].second) << i;
    }
}

TEST(KelStreamBin, SixtyFourBitMemberTakesTheFirstEightBytesOfALongerPayload)
{
    KelElementWriter writer;
    writer.Header();
    // Builds by hand a data section with one parameter that has a single field. Elements are
    // closed in the reverse order of opening, innermost first.
    const int data = writer.Open();
    const int param = writer.Open();
    const int field = writer.Open();
    // The low word comes first, so the first two words make 0x0123456789ABCDEF. The third makes
    // the payload 12 bytes long and must not affect the result.
    writer.Word(0x89ABCDEFu);
    writer.Word(0x01234567u);
    writer.Word(0xFFFFFFFFu);
    // Index 0 is the name "wide", and the 1 given to the parameter below is the class name
    // "OldVersion".
    writer.Close(field, 0, 20);
    writer.Close(param, 1, 0x802);
    writer.Close(data, CAppStreamBin::ID_DATA_SECTION, 0x803);
    writer.Names({QStringLiteral("wide"), QStringLiteral("OldVersion")});
    CAppToolsBin::Memory memory;
    memory._Write(writer.Data().constData(), static_cast<quint32>(writer.Data().size()));
    OldVersion target;
    CAppStreamBin::MakeUndo(&memory, &target);
    EXPECT_EQ(target.wide, qint64(0x0123456789ABCDEFll));
    // The field list holds only "wide", so the other members keep their starting values.
    EXPECT_EQ(target.kept, 11u);
}

TEST(KelStreamBin, IdentificationAndVersionAreChecked)
{
    // The first row has a wrong identification with the accepted version. The other two have the
    // right identification with versions one below and one above 0x07082001, so neither older nor
    // newer files pass.
    const struct
    {
        quint32 ident;
        quint32 version;
        const char* expected;
    } cases[] = {
        {0x12345679u, 0x07082001u, "Exception >Bad file"},
        {0x12345678u, 0x07082000u, "Exception >Bad file version"},
        {0x12345678u, 0x07082002u, "Exception >Bad file version"},
    };
    ScopedTempDir dir;
    for (const auto& testCase : cases) {
        QByteArray bytes = fileBytes(goldenFile());
        KelElementWriter patch;
        patch.Bytes(bytes);
        // The identification is the word at byte 24 of the file and the version the word at byte
        // 40.
        patch.PutWord(24, testCase.ident);
        patch.PutWord(40, testCase.version);
        const auto file = dir / "patched.bin";
        writeBytes(file, patch.Data());
        EXPECT_EQ(kelLoadOutcome(pathOf(file)).rfind(testCase.expected, 0), 0u)
            << kelLoadOutcome(pathOf(file));
    }
}

TEST(KelStreamBin, MissingFilesAndFolders)
{
    ScopedTempDir dir;
    // A missing file is reported by a null result, not by an exception.
    EXPECT_EQ(CAppStreamBin::Load(pathOf(dir / "absent.bin")), nullptr);
    auto root = workedExample();
    try {
        // Save does not create missing folders; it throws, and the message names the file.
        CAppStreamBin::Save(root.get(), pathOf(dir / "no" / "such" / "x.bin"), nullptr);
        FAIL() << "saved into a folder that does not exist";
    } catch (const CAppException& error) {
        EXPECT_TRUE(error.GetMessageW().startsWith(QStringLiteral("Exception >File not created")));
        EXPECT_TRUE(error.GetMessageW().contains(QStringLiteral("x.bin")));
    }
    // A null root is refused, and the check below shows that no empty file is left behind.
    EXPECT_THROW(CAppStreamBin::Save(nullptr, pathOf(dir / "null.bin"), nullptr), CAppException);
    EXPECT_FALSE(std::filesystem::exists(dir / "null.bin"));
}

TEST(KelStreamBin, FailedSaveLeavesThePreviousFileWhole)
{
    ScopedTempDir dir;
    const auto file = dir / "config.bin";
    auto root = workedExample();
    CAppStreamBin::Save(root.get(), pathOf(file), nullptr);
    const QByteArray before = fileBytes(file);
    // Added after the good child N, so the failure comes when part of the tree has already been
    // processed.
    root->SetAt(QStringLiteral("BAD"), new Unstorable());
    try {
        CAppStreamBin::Save(root.get(), pathOf(file), nullptr);
        FAIL() << "a value that cannot be stored was saved";
    } catch (const CAppException& error) {
        EXPECT_EQ(error.GetMessageW().toStdString(), "Exception >Invalid Data");
    }
    // The old bytes must survive, so the target must not be touched before the whole tree has been
    // stored successfully.
    EXPECT_EQ(fileBytes(file), before);
    // Nothing is left beside it.
    int entries = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        (void)entry;
        ++entries;
    }
    // The one entry is config.bin itself; a temporary file left by the failed save would make it
    // two.
    EXPECT_EQ(entries, 1);
}

TEST(KelStreamBin, SelectionRuleOmitsSubtrees)
{
    ScopedTempDir dir;
    const auto file = dir / "selected.bin";
    auto root = everyKind();
    auto* rule = new RejectKeys();
    // REAL is a single value and DEVICES a group with children, so both kinds of omission are
    // covered.
    rule->rejected = {QStringLiteral("DEVICES"), QStringLiteral("REAL")};
    bool ruleDeleted = false;
    rule->deleted = &ruleDeleted;
    CAppStreamBin::Save(root.get(), pathOf(file), rule);
    EXPECT_TRUE(ruleDeleted); // the call owns the rule
    std::unique_ptr<CAppParamGroup> loaded(CAppStreamBin::Load(pathOf(file)));
    ASSERT_TRUE(loaded);
    // Of the four children TEXT, REAL, WIDE and DEVICES, two remain.
    EXPECT_EQ(loaded->GetCount(), 2u);
    EXPECT_TRUE(child<CAppParam>(*loaded, QStringLiteral("TEXT")));
    EXPECT_TRUE(child<CAppParam>(*loaded, QStringLiteral("WIDE")));
    // RPI sits inside the rejected DEVICES. Its key, looked for as 16-bit characters, must be
    // nowhere in the file, not even in the name table. The length of 6 is needed because of the
    // zero bytes.
    EXPECT_FALSE(fileBytes(file).contains(QByteArray("R\0P\0I\0", 6)));

    auto* rejectRoot = new RejectKeys();
    rejectRoot->rejected = {QStringLiteral("CHANNEL")};
    // Rejecting the root still writes a file, and loading that file gives null rather than an
    // error.
    CAppStreamBin::Save(root.get(), pathOf(file), rejectRoot);
    EXPECT_EQ(kelLoadOutcome(pathOf(file)), "null");
}

TEST(KelStreamBin, OlderFilesWithEightBitNames)
{
    // The golden layout with its name table in 8-bit characters.
    QByteArray golden = fileBytes(goldenFile());
    KelElementWriter writer;
    // The first 416 bytes are everything before the name section. The 12 bytes skipped up to 428
    // are the start of that section, which the writer makes anew.
    writer.Bytes(golden.left(416));
    QStringList names;
    QByteArray table = golden.mid(428);
    for (qsizetype at = 0; at < table.size(); at += 2) {
        QString name;
        // A name ends at a pair of zero bytes. ROOT starts at 0 and the loop stops at 8; the step
        // of the outer loop then moves past the terminator to 10, where the next name starts.
        while (table.at(at) != '\0' || table.at(at + 1) != '\0') {
            name += QChar(static_cast<char16_t>(static_cast<unsigned char>(table.at(at))));
            at += 2;
        }
        names.append(name);
    }
    // Elements refer to names by index, so the rebuilt table must hold as many names in the same
    // order.
    ASSERT_EQ(names.size(), 22);
    names[0] = QStringLiteral("R\u00d6\u00d6T"); // a byte above 0x7F
    writer.Names(names, true);
    ScopedTempDir dir;
    const auto file = dir / "old.bin";
    writeBytes(file, writer.Data());
    EXPECT_NE(kelLoadOutcome(pathOf(file)), ""); // read as UTF-16 it is garbage

    // The setting stays in force until it is changed, so it is put back both after a normal load
    // and before an exception is passed on. Otherwise later tests would read 16-bit names as 8-bit
    // ones.
    CAppStreamBin::NonUnicode(1);
    std::unique_ptr<CAppParamGroup> root;
    try {
        root.reset(CAppStreamBin::Load(pathOf(file)));
    } catch (...) {
        CAppStreamBin::NonUnicode(0);
        throw;
    }
    CAppStreamBin::NonUnicode(0);
    ASSERT_TRUE(root);
    EXPECT_EQ(root->GetKey(), QStringLiteral("R\u00d6\u00d6T"));
    EXPECT_TRUE(child<CAppParamNumeric>(*root, QStringLiteral("N")));
}

TEST(KelStreamBin, UndoRestoresValuesWithNewChildren)
{
    auto root = everyKind();
    const QByteArray before = kelTreeBytes(root.get());
    // Taken before the changes below, and held by the caller, who may apply it more than once.
    std::unique_ptr<CAppToolsBin::Stream> snapshot(CAppStreamBin::CreateUndo(root.get()));
    root->SetName(QStringLiteral("changed"));
    bool extraDeleted = false;
    // The flag records when this child is destroyed, which shows that restoring removes children
    // the snapshot does not have.
    root->SetAt(QStringLiteral("EXTRA"), new KelCountingParam(nullptr, &extraDeleted));
    root->RemoveParam(QStringLiteral("DEVICES"));
    // Changes the type as well as the value, from a string to an 8-bit number, so both must be
    // restored.
    child<CAppParamValue>(*root, QStringLiteral("TEXT"))->SetVariant(CAppVariant(quint8(1)));

    // The second pass shows that applying a snapshot does not use it up, and that restoring an
    // already restored tree changes nothing.
    for (int pass = 0; pass < 2; ++pass) {
        CAppStreamBin::MakeUndo(snapshot.get(), root.get());
        EXPECT_EQ(kelTreeBytes(root.get()), before) << "pass " << pass;
    }
    EXPECT_TRUE(extraDeleted);
    // The child now under TEXT must have the restored group itself as parent, not some temporary
    // one.
    EXPECT_EQ(child<CAppParam>(*root, QStringLiteral("TEXT"))->GetParent(), root.get());
    EXPECT_THROW(CAppStreamBin::MakeUndo(snapshot.get(), nullptr), CAppException);
    EXPECT_THROW(CAppStreamBin::CreateUndo(nullptr), CAppException);
}

TEST(KelStreamBin, CloneCopiesAWholeTree)
{
    auto root = everyKind();
    // With a null pointer GetClone creates the copy and hands it to the caller; with a pointer to
    // an existing object, as further down, it fills that object and leaves the pointer as it is.
    CAppParam* copy = nullptr;
    CAppStreamBin::CloneRecord record(CAppParamGroup::ADD_KEY);
    record.GetClone(copy, root.get());
    std::unique_ptr<CAppParam> owned(copy);
    ASSERT_TRUE(copy);
    EXPECT_NE(copy, root.get());
    EXPECT_EQ(kelTreeBytes(copy), kelTreeBytes(root.get()));

    // Into an existing group: its children are replaced.
    CAppParamGroup target;
    target.SetAt(QStringLiteral("GONE"), new CAppParamValue());
    CAppParam* targetPointer = &target;
    CAppStreamBin::CloneRecord again(CAppParamGroup::ADD_KEY);
    again.GetClone(targetPointer, root.get());
    EXPECT_EQ(targetPointer, &target);
    // Equal bytes also show that the earlier child GONE is no longer there.
    EXPECT_EQ(kelTreeBytes(&target), kelTreeBytes(root.get()));
    EXPECT_THROW(again.GetClone(targetPointer, nullptr), CAppException);
}

// A source collected once gives any number of copies, each the source's
// equal and each its own.
TEST(KelStreamBin, CollectedSourceGivesIndependentCopies)
{
    auto root = everyKind();
    const QByteArray expected = kelTreeBytes(root.get());
    // Const, so making a copy cannot change what was collected.
    const CAppStreamBin::CloneSource source(root.get());
    std::vector<std::unique_ptr<CAppParam>> copies;
    for (int i = 0; i < 3; ++i) {
        copies.emplace_back(source.Clone(CAppParamGroup::ADD_KEY));
        ASSERT_TRUE(copies.back());
        EXPECT_EQ(kelTreeBytes(copies.back().get()), expected) << i;
    }
    // One copy is emptied and another renamed. The third copy and the original must not notice,
    // which they would if the trees shared children.
    copies[0]->GetGroup()->RemoveAll();
    copies[1]->SetName(QStringLiteral("changed"));
    EXPECT_EQ(kelTreeBytes(copies[2].get()), expected);
    EXPECT_EQ(kelTreeBytes(root.get()), expected);
    // The source must still give a full copy after earlier copies were changed. The temporary
    // unique_ptr lives to the end of the whole expression, so the pointer is valid while the bytes
    // are made.
    EXPECT_EQ(kelTreeBytes(std::unique_ptr<CAppParam>(source.Clone(CAppParamGroup::ADD_KEY)).get()),
              expected);
    EXPECT_THROW(CAppStreamBin::CloneSource(nullptr), CAppException);
}

// Members are found by name in any case; of two whose names differ only in
// case, the first answers, however the name is asked for.
TEST(KelStreamBin, CollectedMembersAreFoundByNameInAnyCase)
{
    const struct
    {
        std::vector<const char16_t*> names;
        const char16_t* asked;
        // The index of the name that should answer, or -1 if none should. A part of a name such as
        // "Nam" does not count as a match.
        int found;
    } cases[] = {
        {{u"Key", u"Name", u"Help"}, u"Name", 1},
        {{u"Key", u"Name", u"Help"}, u"NAME", 1},
        {{u"Key", u"Name", u"Help"}, u"Nam", -1},
        {{u"Key", u"Name", u"Help"}, u"", -1},
        {{u"Value", u"VALUE", u"value"}, u"value", 0},
        {{u"Value", u"VALUE", u"value"}, u"VALUE", 0},
        {{u"Max", u"Ma\u00DF", u"MA\u00DF"}, u"ma\u00DF", 1},
        {{u"Unit", u"\u212A"}, u"k", 1},
        {{u"", u"Key"}, u"KEY", 1},
    };
    for (const auto& row : cases) {
        CAppStreamBin::CloneRecord::ParamRecord record;
        // Sized before the loop, because the record keeps the addresses of these values and a
        // growing vector would move them.
        std::vector<quint32> values(row.names.size());
        for (std::size_t i = 0; i < row.names.size(); ++i) {
            record.SetName(QString::fromUtf16(row.names[i]));
            record._Do(values[i]);
        }
        const auto* field = record.Find(QString::fromUtf16(row.asked));
        const QString asked = QString::fromUtf16(row.asked);
        if (row.found < 0) {
            EXPECT_EQ(field, nullptr) << asked.toStdString();
            continue;
        }
        ASSERT_TRUE(field) << asked.toStdString();
        ASSERT_EQ(field->elements.size(), 1) << asked.toStdString();
        // Compares addresses, since the values are all 0 and could not show which of the members
        // answered.
        EXPECT_EQ(field->elements.at(0), &values[static_cast<std::size_t>(row.found)]) << asked.toStdString();
    }
}

TEST(KelStreamBin, MergeKeepsTheTargetsChildrenAndAddsNewOnesAtTheEnd)
{
    CAppParamGroup source;
    auto* sourceA = new CAppParamValue(QStringLiteral("a from source"));
    source.SetAt(QStringLiteral("A"), sourceA);
    auto* sourceB = new CAppParamGroup(QStringLiteral("b from source"));
    sourceB->SetAt(QStringLiteral("INNER"), new CAppParamValue(QStringLiteral("inner from source")));
    source.SetAt(QStringLiteral("B"), sourceB);

    CAppParamGroup target;
    // B exists on both sides, A only in the source and C only in the target, so each case of a
    // merge occurs once.
    auto* targetB = new CAppParamGroup(QStringLiteral("b from target"));
    targetB->SetAt(QStringLiteral("OWN"), new CAppParamValue(QStringLiteral("own")));
    target.SetAt(QStringLiteral("B"), targetB);
    target.SetAt(QStringLiteral("C"), new CAppParamValue(QStringLiteral("c from target")));

    CAppStreamBin::MergeParam(&target, &source);
    ASSERT_EQ(target.GetCount(), 3u);
    // The target's own children keep their order, B then C, and A follows although it comes first
    // in the source.
    EXPECT_EQ(target.GetKeyAt(0).toStdString(), "B");
    EXPECT_EQ(target.GetKeyAt(1).toStdString(), "C");
    EXPECT_EQ(target.GetKeyAt(2).toStdString(), "A");
    EXPECT_EQ(child<CAppParamGroup>(target, QStringLiteral("B")), targetB); // merged in place
    // For a parameter on both sides the source's members win, but the group keeps its own child
    // OWN and gains INNER.
    EXPECT_EQ(targetB->GetName().toStdString(), "b from source");
    EXPECT_EQ(targetB->GetCount(), 2u);
    EXPECT_TRUE(child<CAppParam>(*targetB, QStringLiteral("OWN")));
    EXPECT_TRUE(child<CAppParam>(*targetB, QStringLiteral("INNER")));
    CAppParam* copyOfA = child<CAppParam>(target, QStringLiteral("A"));
    ASSERT_TRUE(copyOfA);
    // What is added is a copy; the source keeps its own objects, as its count of 2 below confirms.
    EXPECT_NE(copyOfA, sourceA);
    EXPECT_EQ(copyOfA->GetName().toStdString(), "a from source");
    EXPECT_EQ(source.GetCount(), 2u);
    EXPECT_THROW(CAppStreamBin::MergeParam(nullptr, &source), CAppException);
}

TEST(KelStreamBin, AddParamsBringsWhatTheTargetLacks)
{
    CAppParamGroup source;
    auto* sourceDevices = new CAppParamGroup(QStringLiteral("source devices"));
    sourceDevices->SetAt(QStringLiteral("D1"), new CAppParamValue(QStringLiteral("source d1")));
    sourceDevices->SetAt(QStringLiteral("D2"), new CAppParamValue(QStringLiteral("source d2")));
    source.SetAt(QStringLiteral("DEVICES"), sourceDevices);
    source.SetAt(QStringLiteral("LIMIT"), new CAppParamValue(QStringLiteral("source limit")));

    CAppParamGroup target;
    auto* targetDevices = new CAppParamGroup(QStringLiteral("target devices"));
    targetDevices->SetAt(QStringLiteral("D1"), new CAppParamValue(QStringLiteral("target d1")));
    target.SetAt(QStringLiteral("DEVICES"), targetDevices);

    // DEVICES exists on both sides and is completed, LIMIT is missing from the target and is
    // copied, and NONE is in neither tree and is passed over without an error, so the target ends
    // with two children.
    CAppStreamBin::AddParams(&target, &source,
                             {QStringLiteral("DEVICES"), QStringLiteral("LIMIT"), QStringLiteral("NONE")});
    ASSERT_EQ(target.GetCount(), 2u);
    EXPECT_EQ(child<CAppParam>(target, QStringLiteral("LIMIT"))->GetName().toStdString(), "source limit");
    EXPECT_EQ(targetDevices->GetCount(), 2u);
    // Unlike MergeParam, this does not overwrite: D1 stays as the target had it, and only the
    // missing D2 comes from the source.
    EXPECT_EQ(child<CAppParam>(*targetDevices, QStringLiteral("D1"))->GetName().toStdString(), "target d1");
    EXPECT_EQ(child<CAppParam>(*targetDevices, QStringLiteral("D2"))->GetName().toStdString(), "source d2");
    // The group keeps its own name too, although children were added to it.
    EXPECT_EQ(targetDevices->GetName().toStdString(), "target devices");
}
