// The local-slave and class 1 tag pages: assemblies placed by their type,
// sizes in words and bytes, the order and texts of the field checks (a
// number beyond 32 bits refused, not wrapped into the range), the heartbeat
// fields, and the tag's name and size checks, typed by keys.

#include "OfflinePagesTestSupport.h"

#include "CPageSlaveClass1Tag.h"
#include "CPageSlaveGeneral.h"
#include "SlaveFieldChecks.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

#include "CAppException.h"

#include <functional>
#include <limits>

namespace {

using namespace offlinepages::test;

// The first arg() fills %1 and the next %2, so the lower limit goes first: arg(1).arg(505) gives
// "between 1 and 505."
const QString kRangeBox = QStringLiteral("This parameter value must be between %1 and %2.");

// A negative size, the default, leaves LINK_IO_ASSY_SIZE out altogether, as the heartbeat
// assemblies have it; a size of 0 would be written. The index only forms the key ASSY_n, and it is
// the type that tells the page which fields the group fills.
CAppParamGroup* AddAssembly(CAppParamGroup* node, int index, int type, qint32 instance, qint32 size = -1)
{
    CAppParamGroup* group = AddChildGroup(node, QStringLiteral("ASSY_%1").arg(index));
    AddValue(group, QStringLiteral("LINK_IO_ASSY_TYPE"), CAppVariant(qint32(type)));
    AddValue(group, QStringLiteral("LINK_IO_ASSY_INSTANCE"), CAppVariant(instance));
    if (size >= 0)
        AddValue(group, QStringLiteral("LINK_IO_ASSY_SIZE"), CAppVariant(quint32(size)));
    return group;
}

qint32 IntOf(CAppParamGroup* group, const QString& key)
{
    // Starts at -1 so that a value left unread is not taken for a stored 0, which some tests
    // expect.
    qint32 value = -1;
    group->GetValue(key, value);
    return value;
}

// Replaces the field's text the way a user does, so that the field's own input handling takes
// part. An empty text leaves the field cleared.
void Type(QLineEdit* field, const QString& text)
{
    field->setFocus();
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Delete);
    // Letters beyond Latin-1 come as an input method gives them.
    bool latin = true;
    // The limit is 0x80, so a letter such as U+00E4 already counts as not typable, and a single
    // one sends the whole text through insert().
    for (QChar character : text)
        latin = latin && character.unicode() < 0x80;
    if (latin)
        QTest::keyClicks(field, text);
    else
        field->insert(text);
}

// Leading blanks are skipped, reading stops at the first character that is no digit, and a text
// without a number gives 0. 4294967396 is 2^32 + 100: cut to 32 bits it would be 100 and pass the
// range checks of the pages. A number too long even for 64 bits stops at the largest value.
TEST(SlaveFieldChecks, DecimalTextsAreReadWithoutWrapping)
{
    const struct
    {
        const char* text;
        qint64 value;
    } cases[] = {{"12", 12},
                 {"  7x", 7},
                 {"", 0},
                 {"abc", 0},
                 {"-3", -3},
                 {"4294967396", 4294967396LL},
                 {"99999999999999999999999", std::numeric_limits<qint64>::max()}};
    for (const auto& check : cases)
        EXPECT_EQ(ReadDecimalField(QString::fromLatin1(check.text)), check.value) << check.text;
}

// Fixture for the local-slave page. The slave pointer is owned by the scene's tree, so it is stale
// once SLAVE_1 is removed, until Slave() is called again.
class SlaveGeneralPage : public PageTest
{
protected:
    // A complete local slave with five assemblies, each with its own instance number so that a
    // swapped field shows at once. Without the input-only group the node ends at ASSY_3. SLAVE_1
    // must be free under the root.
    CAppParamGroup* Slave(bool withInputOnly = true)
    {
        CAppParamGroup* node =
            AddChildGroup(scene.root(), QStringLiteral("SLAVE_1"), QStringLiteral("SLAVE_EIP"));
        AddNumber(node, QStringLiteral("NEXILANE NUMBER"), 3);
        AddValue(node, QStringLiteral("TOPIC NAME"), CAppVariant(QStringLiteral("Local slave")));
        AddValue(node, QStringLiteral("COMMENT"), CAppVariant(QStringLiteral("first")));
        AddValue(node, QStringLiteral("EQUIPMENT STATE"), CAppVariant(qint32(1)));
        AddValue(node, QStringLiteral("GEN_CONN_ID"), CAppVariant(quint32(42)));
        AddValue(node, QStringLiteral("CONFIGURE_HEARTBEAT"), CAppVariant(qint32(1)));
        // The two flags differ, so a page that mixed up their check boxes would fail.
        AddValue(node, QStringLiteral("OUTPUT_VARIABLE"), CAppVariant(qint32(0)));
        AddValue(node, QStringLiteral("INPUT_VARIABLE"), CAppVariant(qint32(1)));
        // The groups' names say nothing: their types place them.
        AddAssembly(node, 0, CPageSlaveGeneral::kOutput, 101, 32);
        // An odd number of bytes, to make the conversion to words round up.
        AddAssembly(node, 1, CPageSlaveGeneral::kConfiguration, 102, 5);
        AddAssembly(node, 2, CPageSlaveGeneral::kInput, 100, 16);
        AddAssembly(node, 3, CPageSlaveGeneral::kListenOnly, 199);
        if (withInputOnly)
            AddAssembly(node, 4, CPageSlaveGeneral::kInputOnly, 198);
        return node;
    }
    QLineEdit* Field(unsigned id) const { return Control<QLineEdit>(id); }
    CAppParamGroup* slave = nullptr;
};

TEST_F(SlaveGeneralPage, AssembliesArePlacedByTypeAndTheConfigurationIsShownInWords)
{
    slave = Slave();
    Show(std::make_unique<CPageSlaveGeneral>(slave, resources()));
    // The fields go in pairs of instance and size: 1001 and 1002 for the input, 1003 and 1004 for
    // the output, 1005 and 1006 for the configuration. 1007 and 1008 hold the instances of the
    // listen-only and input-only assemblies, which have no size here.
    EXPECT_EQ(Field(1003)->text(), QStringLiteral("101"));
    EXPECT_EQ(Field(1004)->text(), QStringLiteral("32"));
    EXPECT_EQ(Field(1005)->text(), QStringLiteral("102"));
    EXPECT_EQ(Field(1006)->text(), QStringLiteral("3")) << "5 bytes are 3 words";
    EXPECT_EQ(Field(1001)->text(), QStringLiteral("100"));
    EXPECT_EQ(Field(1002)->text(), QStringLiteral("16"));
    EXPECT_EQ(Field(1007)->text(), QStringLiteral("199"));
    EXPECT_EQ(Field(1008)->text(), QStringLiteral("198"));
    EXPECT_EQ(Field(11175)->text(), QStringLiteral("42"));
    EXPECT_TRUE(Field(11175)->isVisible());
    EXPECT_TRUE(Control<QWidget>(11178)->isVisible());
    EXPECT_EQ(Field(11018)->text(), QStringLiteral("Local slave"));
    EXPECT_EQ(Control<QPlainTextEdit>(11020)->toPlainText(), QStringLiteral("first"));
    EXPECT_TRUE(Control<QCheckBox>(11022)->isChecked());
    // OUTPUT_VARIABLE is 0 and INPUT_VARIABLE is 1, so 11119 is clear while 11120 is set.
    EXPECT_FALSE(Control<QCheckBox>(11119)->isChecked());
    EXPECT_TRUE(Control<QCheckBox>(11120)->isChecked());
    EXPECT_TRUE(Control<QCheckBox>(11228)->isChecked());
    EXPECT_TRUE(Field(1007)->isVisible());
    EXPECT_TRUE(Field(1008)->isVisible());

    Type(Field(1006), QStringLiteral("3"));
    // 509 is the highest output size the page takes; the next test has 510 refused.
    Type(Field(1004), QStringLiteral("509"));
    Type(Field(1008), QStringLiteral("7"));
    QTest::mouseClick(Control<QCheckBox>(11119), Qt::LeftButton);
    // OnKillActive stores the fields and returns 1, or returns 0 to keep the page open. The boxes
    // are printed because they tell which check refused.
    ASSERT_EQ(page->OnKillActive(), 1) << Boxes().join(u'|').toStdString();
    EXPECT_EQ(IntOf(slave, QStringLiteral("OUTPUT_VARIABLE")), 1);
    CAppParamGroup* configuration = nullptr;
    ASSERT_TRUE(slave->GetAt<CAppParamGroup>(QStringLiteral("ASSY_1"), configuration));
    // Sizes are stored in bytes: the 5 bytes of ASSY_1 were shown as 3 words, and 3 * 2 = 6 come
    // back, so the odd size is not kept.
    EXPECT_EQ(IntOf(configuration, QStringLiteral("LINK_IO_ASSY_SIZE")), 6) << "3 words are 6 bytes";
    CAppParamGroup* output = nullptr;
    ASSERT_TRUE(slave->GetAt<CAppParamGroup>(QStringLiteral("ASSY_0"), output));
    EXPECT_EQ(IntOf(output, QStringLiteral("LINK_IO_ASSY_SIZE")), 509);
    CAppParamGroup* inputOnly = nullptr;
    ASSERT_TRUE(slave->GetAt<CAppParamGroup>(QStringLiteral("ASSY_4"), inputOnly));
    EXPECT_EQ(IntOf(inputOnly, QStringLiteral("LINK_IO_ASSY_INSTANCE")), 7);
    EXPECT_TRUE(Boxes().isEmpty());
}

// The checks in their order: the first refusal names its limits, selects
// the field and keeps the page; what follows it is not stored.
TEST_F(SlaveGeneralPage, TheFieldsAreCheckedInOrderAndARefusalStoresNothingAfterIt)
{
    // Each text lies just outside its field's limits, or is 4294967396, which would wrap to 100
    // and be accepted if it were cut to 32 bits. The configuration size, field 1006, is limited in
    // words, not bytes.
    const struct
    {
        unsigned field;
        const char* text;
        int minimum;
        int maximum;
    } cases[] = {
        {1002, "506", 1, 505},        {1002, "0", 1, 505},   {1004, "510", 1, 509},
        {1006, "201", 0, 200},        {1003, "256", 0, 255}, {1001, "-1", 0, 255},
        {1005, "300", 0, 255},        {1007, "256", 0, 255}, {1008, "4294967396", 0, 255},
        {1002, "4294967396", 1, 505},
    };
    for (const auto& check : cases) {
        SCOPED_TRACE(std::to_string(check.field) + " " + check.text);
        // Each case starts from a fresh slave, since even a refused page has stored the new name.
        // The page points into the old group and must go before it is removed.
        page.reset();
        scene.root()->RemoveParam(QStringLiteral("SLAVE_1"));
        slave = Slave();
        Show(std::make_unique<CPageSlaveGeneral>(slave, resources()));
        // A later field wrong too: only the first refusal is shown.
        Type(Field(1008), QStringLiteral("999"));
        // Typed after the 999, so in the case of field 1008 itself this text replaces it.
        Type(Field(check.field), QString::fromLatin1(check.text));
        Type(Field(11018), QStringLiteral("Renamed"));
        Boxes().clear();
        EXPECT_EQ(page->OnKillActive(), 0);
        // Exactly one box: the checks stop at the first refusal, although field 1008 is wrong as
        // well.
        EXPECT_EQ(Boxes(), QStringList{kRangeBox.arg(check.minimum).arg(check.maximum)});
        // Fields 1001, 1003, 1005 and 1007 share the limits 0 to 255 with 1008, so their box alone
        // would not tell which field was refused. The selection does.
        EXPECT_EQ(Field(check.field)->selectedText(), Field(check.field)->text());
        CAppParamGroup* input = nullptr;
        ASSERT_TRUE(slave->GetAt<CAppParamGroup>(QStringLiteral("ASSY_2"), input));
        EXPECT_EQ(IntOf(input, QStringLiteral("LINK_IO_ASSY_SIZE")), 16) << "nothing stored after a refusal";
        QString name;
        slave->GetValue(QStringLiteral("TOPIC NAME"), name);
        EXPECT_EQ(name, QStringLiteral("Renamed")) << "the name before the checks stays stored";
    }
}

// Visibility of field 1008 needs both the heartbeat check box and an input-only group. Turning the
// box off and on again must bring back 1007 alone.
TEST_F(SlaveGeneralPage, WithoutAssy4TheInputOnlyFieldNeverShows)
{
    slave = Slave(false);
    Show(std::make_unique<CPageSlaveGeneral>(slave, resources()));
    EXPECT_TRUE(Field(1007)->isVisible());
    EXPECT_FALSE(Field(1008)->isVisible());
    EXPECT_FALSE(Control<QWidget>(11229)->isVisible());
    auto* heartbeat = Control<QCheckBox>(11228);
    QTest::mouseClick(heartbeat, Qt::LeftButton);
    EXPECT_FALSE(Field(1007)->isVisible());
    QTest::mouseClick(heartbeat, Qt::LeftButton);
    EXPECT_TRUE(Field(1007)->isVisible());
    EXPECT_FALSE(Field(1008)->isVisible());
    // The field with no group behind it does not stand in the way of leaving the page.
    ASSERT_EQ(page->OnKillActive(), 1) << Boxes().join(u'|').toStdString();
}

TEST_F(SlaveGeneralPage, UncheckingHeartbeatStoresZeroAndLeavesTheHeartbeatGroups)
{
    slave = Slave();
    Show(std::make_unique<CPageSlaveGeneral>(slave, resources()));
    QTest::mouseClick(Control<QCheckBox>(11228), Qt::LeftButton);
    EXPECT_FALSE(Field(1007)->isVisible());
    EXPECT_FALSE(Field(1008)->isVisible());
    // 999 is beyond 255 and would be refused if the field were shown; here it is neither checked
    // nor stored, and ASSY_3 keeps its 199.
    Type(Field(1007), QStringLiteral("999"));
    ASSERT_EQ(page->OnKillActive(), 1) << "the hidden heartbeat fields are not checked";
    EXPECT_EQ(IntOf(slave, QStringLiteral("CONFIGURE_HEARTBEAT")), 0);
    CAppParamGroup* listenOnly = nullptr;
    ASSERT_TRUE(slave->GetAt<CAppParamGroup>(QStringLiteral("ASSY_3"), listenOnly));
    EXPECT_EQ(IntOf(listenOnly, QStringLiteral("LINK_IO_ASSY_INSTANCE")), 199);
}

// A damaged set of assemblies is reported by an exception from OnSetActive, not by a box. The
// cases are a gap in the ASSY_n keys, a group without its type and a type the page does not know.
TEST_F(SlaveGeneralPage, StructuralFaultsOfTheAssembliesRaise)
{
    const struct
    {
        const char* what;
        std::function<void(CAppParamGroup*)> damage;
    } cases[] = {
        {"Error ASSY* is not group",
         [](CAppParamGroup* node) { node->RemoveParam(QStringLiteral("ASSY_1")); }},
        {"Error: No LINK_IO_ASSY_TYPE in ASSY*",
         [](CAppParamGroup* node) { node->RemoveParam(QStringLiteral("ASSY_2\\LINK_IO_ASSY_TYPE")); }},
        {"Error: LINK_IO_ASSY_TYPE bad value",
         [](CAppParamGroup* node) {
             // The backslash in a key leads into a child group, so this changes the type inside
             // ASSY_0.
             node->SetValue(QStringLiteral("ASSY_0\\LINK_IO_ASSY_TYPE"), qint32(6));
         }},
    };
    for (const auto& check : cases) {
        SCOPED_TRACE(check.what);
        page.reset();
        scene.root()->RemoveParam(QStringLiteral("SLAVE_1"));
        slave = Slave();
        // The damage is done before the page is made, so the page never sees the intact slave.
        check.damage(slave);
        // Not passed to Show, which would activate the page outside the try block. The page stays
        // local and is gone before the next round removes its group.
        auto made = std::make_unique<CPageSlaveGeneral>(slave, resources());
        made->InitOnce();
        try {
            made->OnSetActive();
            ADD_FAILURE() << "no fault raised";
        } catch (const CAppException& fault) {
            // Looks for the text within the message, which may carry more around it.
            EXPECT_TRUE(fault.GetMessageW().contains(QString::fromLatin1(check.what)))
                << fault.GetMessageW().toStdString();
        }
    }
}

// The list leaves out numbers held by other slaves but keeps the slave's own, written with three
// digits: 3 is "003". A choice is stored at once, without leaving the page.
TEST_F(SlaveGeneralPage, TheNumberListOffersTheFreeNumbersAndStoresTheOneChosen)
{
    slave = Slave();
    CAppParamGroup* other =
        AddChildGroup(scene.root(), QStringLiteral("SLAVE_2"), QStringLiteral("SLAVE_EIP"));
    AddNumber(other, QStringLiteral("NEXILANE NUMBER"), 4);
    Show(std::make_unique<CPageSlaveGeneral>(slave, resources()));
    auto* numbers = Control<QComboBox>(11019);
    ASSERT_NE(numbers, nullptr);
    EXPECT_EQ(numbers->currentText(), QStringLiteral("003"));
    EXPECT_EQ(numbers->findText(QStringLiteral("004")), -1) << "taken by the other slave";
    const int five = numbers->findText(QStringLiteral("005"));
    ASSERT_GE(five, 0);
    // Changed behind the page's back, so that the field can show 43 only if the page reads the
    // value again after the choice.
    slave->SetValue(QStringLiteral("GEN_CONN_ID"), quint32(43));
    numbers->setCurrentIndex(five);
    // setCurrentIndex does not emit activated, which Qt keeps for a choice made by the user, so
    // the signal is sent by hand.
    emit numbers->activated(five);
    quint32 stored = 0;
    slave->GetValue(QStringLiteral("NEXILANE NUMBER"), stored);
    EXPECT_EQ(stored, 5u);
    EXPECT_EQ(Field(11175)->text(), QStringLiteral("43")) << "the connection id shown again";
}

TEST_F(SlaveGeneralPage, AMissingSizeIsReportedAndItsFieldLeftAsItWas)
{
    slave = Slave();
    // Takes the size out of the input assembly alone; its type and instance stay, so the group is
    // still placed.
    slave->RemoveParam(QStringLiteral("ASSY_2\\LINK_IO_ASSY_SIZE"));
    // Cleared before the page is shown, so that the messages compared below come from showing it.
    scene.clearOutput();
    Show(std::make_unique<CPageSlaveGeneral>(slave, resources()));
    EXPECT_EQ(Field(1002)->text(), QString());
    // Comparing the whole list also proves that the fault is reported once and that the other
    // assemblies raise no message. Unlike a missing type, a missing size does not stop the page.
    EXPECT_EQ(scene.messages(0),
              QStringList{QStringLiteral("ERROR: LINK_IO_ASSY_SIZE key not found in group ASSY_2. \n")});
}

// Fixture for the class 1 tag page, whose name check looks at the other tags of the configuration
// too.
class TagPage : public PageTest
{
protected:
    // The key is a parameter so that a test can have several tags side by side; each call needs
    // one still free under the root.
    CAppParamGroup* Tag(const QString& key, const QString& tagName)
    {
        CAppParamGroup* node = AddChildGroup(scene.root(), key, QStringLiteral("TARGET_CLASS_1_TAG"));
        AddNumber(node, QStringLiteral("NEXILANE NUMBER"), 7);
        AddValue(node, QStringLiteral("TOPIC NAME"), CAppVariant(QStringLiteral("Tag")));
        AddValue(node, QStringLiteral("COMMENT"), CAppVariant(QString()));
        AddValue(node, QStringLiteral("EQUIPMENT STATE"), CAppVariant(qint32(0)));
        AddValue(node, QStringLiteral("GEN_CONN_ID"), CAppVariant(quint32(9)));
        AddValue(node, QStringLiteral("TAG_NAME"), CAppVariant(tagName));
        AddValue(node, QStringLiteral("TAG_SIZE"), CAppVariant(quint32(4)));
        return node;
    }
};

TEST_F(TagPage, NameAndSizeAreCheckedInOrderAndStoredWhenAccepted)
{
    // Stays in the tree through all cases as the holder of the name that the last case tries to
    // take.
    Tag(QStringLiteral("TAG_OTHER"), QStringLiteral("Motor_Speed"));
    CAppParamGroup* tag = Tag(QStringLiteral("TAG_1"), QStringLiteral("Valve"));
    // 1445 is both odd and too large and gets the range box, so the range is checked before
    // evenness; 1443 is in range and fails only as odd. 4294967396 would wrap to 100, an even size
    // within 2 to 1444. U+00E4 is accepted in a name and U+30A2 is not. motor_SPEED collides with
    // Motor_Speed because names are compared without regard to case.
    const struct
    {
        QString name;
        const char* size;
        QString box; // empty: accepted
    } cases[] = {
        {QStringLiteral("Valve"), "1444", QString()},
        {QStringLiteral("Valve"), "1445", kRangeBox.arg(2).arg(1444)},
        {QStringLiteral("Valve"), "1443", QStringLiteral("Size shall be an even number.")},
        {QStringLiteral("Valve"), "0", kRangeBox.arg(2).arg(1444)},
        {QStringLiteral("Valve"), "4294967396", kRangeBox.arg(2).arg(1444)},
        {QStringLiteral("V\u00E4lve"), "8", QString()},
        {QStringLiteral("V\u30A2lve"), "8",
         QStringLiteral("The tag name contain invalid characters. Only ASCII characters shall be used.")},
        {QString(), "8", QStringLiteral("The tag name cannot be empty.")},
        {QStringLiteral("motor_SPEED"), "8",
         QStringLiteral("The tag name is already used in the configuration.")},
    };
    for (const auto& check : cases) {
        SCOPED_TRACE(check.name.toStdString() + " " + check.size);
        page.reset();
        // The same tag serves every case, and an accepted one leaves its values behind, so all
        // three are put back before the next page reads them.
        tag->SetValue(QStringLiteral("TAG_NAME"), QStringLiteral("Valve"));
        tag->SetValue(QStringLiteral("TAG_SIZE"), quint32(4));
        tag->SetValue(QStringLiteral("EQUIPMENT STATE"), qint32(0));
        Show(std::make_unique<CPageSlaveClass1Tag>(tag, resources()));
        EXPECT_EQ(Control<QLineEdit>(11175)->text(), QStringLiteral("9"));
        EXPECT_EQ(Control<QLineEdit>(11232)->text(), QStringLiteral("4"));
        Type(Control<QLineEdit>(11231), check.name);
        Type(Control<QLineEdit>(11232), QString::fromLatin1(check.size));
        // The state was just set to 0, so this click always turns the box on, and a stored 1
        // proves that the page wrote it.
        QTest::mouseClick(Control<QCheckBox>(11022), Qt::LeftButton);
        Boxes().clear();
        const int accepted = page->OnKillActive();
        EXPECT_EQ(accepted, check.box.isEmpty() ? 1 : 0);
        EXPECT_EQ(Boxes(), check.box.isEmpty() ? QStringList() : QStringList{check.box});
        QString stored;
        tag->GetValue(QStringLiteral("TAG_NAME"), stored);
        // A refusal stores none of the three: after a refused name the size is still 4 although 8
        // was typed, and after a refused size the state is still 0.
        EXPECT_EQ(stored, accepted ? check.name : QStringLiteral("Valve"));
        EXPECT_EQ(IntOf(tag, QStringLiteral("TAG_SIZE")),
                  accepted ? QString::fromLatin1(check.size).toInt() : 4);
        EXPECT_EQ(IntOf(tag, QStringLiteral("EQUIPMENT STATE")), accepted ? 1 : 0);
    }
}

TEST_F(TagPage, TheDiagnosticModeMakesTheFieldsReadOnly)
{
    // Set before the page is shown, so that the page finds the mode on when it prepares its
    // fields; TearDown turns it off.
    SetDiagnosticMode(1);
    Show(std::make_unique<CPageSlaveClass1Tag>(Tag(QStringLiteral("TAG_1"), QStringLiteral("Valve")),
                                               resources()));
    // Text fields become read-only but stay enabled for selecting and copying, while the number
    // list and the check box, which have no such state, are disabled.
    for (unsigned id : {11018u, 11231u, 11232u})
        EXPECT_TRUE(Control<QLineEdit>(id)->isReadOnly()) << id;
    EXPECT_TRUE(Control<QPlainTextEdit>(11020)->isReadOnly());
    EXPECT_FALSE(Control<QWidget>(11019)->isEnabled());
    EXPECT_FALSE(Control<QWidget>(11022)->isEnabled());
}

} // namespace
