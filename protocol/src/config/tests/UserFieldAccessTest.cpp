// The services the configuration model shares: numbers from texts, float
// values, the scan-time values and the fields shown or editable after the
// setting that governs them.
#include "UserConfigScene.h"

#include "UserFieldAccess.h"
#include "UserValueServices.h"

#include "CAppException.h"
#include "CAppParamGroup.h"
#include "CAppParamNumeric.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using namespace korvo::test;

// A rejected text must return 0 and also leave the output value as it was, so each case checks
// both the result and the value.
TEST(UserValueServices, TextsAreNumbersOnlyWhenTheyAreOneNumber)
{
    struct Case
    {
        const char* text;
        int accepted;
        quint32 value;
    };
    // Blanks around the digits are accepted, but a blank between them is not. 4294967295 is the
    // largest quint32 and passes, while 4294967296 is one too many and is refused instead of
    // wrapping to 0. A sign is refused too, even the plus of "+3".
    const Case cases[] = {
        {" 42 ", 1, 42},      {"4294967295", 1, 4294967295u},
        {"4294967296", 0, 7}, {"-1", 0, 7},
        {"+3", 0, 7},         {"12 13", 0, 7},
        {"12abc", 0, 7},      {"", 0, 7},
    };
    for (const Case& check : cases) {
        // No accepted case yields 7, so finding 7 afterwards shows that the output was not
        // written.
        quint32 value = 7;
        EXPECT_EQ(StringToULong(QString::fromLatin1(check.text), value), check.accepted) << check.text;
        EXPECT_EQ(value, check.value) << check.text;
    }
    const struct
    {
        const char* text;
        int accepted;
        float value;
    } floats[] = {
        {" 0.1 ", 1, 0.1f}, {"2", 1, 2.0f}, {"inf", 0, 7.0f}, {"nan", 0, 7.0f}, {"1.5 ms", 0, 7.0f}};
    for (const auto& check : floats) {
        // The same marker value as above: "inf", "nan" and a number followed by a unit must leave
        // it at 7.
        float value = 7.0f;
        EXPECT_EQ(StringToFloat(QString::fromLatin1(check.text), value), check.accepted) << check.text;
        EXPECT_FLOAT_EQ(value, check.value) << check.text;
    }
    // 32 is the blank, the first character after the control range 0 to 31, so these two lines fix
    // the limit from both sides.
    EXPECT_EQ(IsNotControlChar(31), 0);
    EXPECT_EQ(IsNotControlChar(32), 1);
}

TEST(UserValueServices, FloatValuesGoThroughTheParametersType)
{
    CAppParamGroup group(QStringLiteral("g"));
    // The two parameters differ in their last argument, 19 and 4, so the float functions are tried
    // on two parameter types. The 7.0f written to this one must come back as 7.
    CAppParamNumeric* integer = AddNumeric(&group, QStringLiteral("I"), 3, 0, 100, 19);
    AddNumeric(&group, QStringLiteral("R"), 2.5, 0, 100, 4);
    SetParamFloat(integer, 7.0f);
    float value = 0;
    GetFloatValue(integer, value);
    EXPECT_FLOAT_EQ(value, 7.0f);
    EXPECT_EQ(FindFloatValue(&group, QStringLiteral("R"), value), 1);
    EXPECT_FLOAT_EQ(value, 2.5f);
    // A key that is not found returns 0 and keeps the 2.5 read just before. The check depends on
    // that order of the two lookups.
    EXPECT_EQ(FindFloatValue(&group, QStringLiteral("MISSING"), value), 0);
    EXPECT_FLOAT_EQ(value, 2.5f);
}

TEST(UserFieldAccess, ScanTimeValuesAreAddedFromTheConstantsAndShownOrHidden)
{
    UserConfigScene scene;
    CAppParamGroup* root = scene.root();
    // The field must be absent at first, otherwise the checks below would not show that
    // EnsureScanTimeParams added it.
    EXPECT_EQ(scene.at(QStringLiteral("CHANNEL\\GEN_GROUP_GENERAL\\GEN_MINI_SCAN_TIME")), nullptr);
    EnsureScanTimeParams(root);
    EnsureScanTimeParams(root); // a second time adds nothing
    const QString keys[] = {QStringLiteral("GEN_PLC_SCAN_TIME"), QStringLiteral("GEN_MINI_SCAN_TIME"),
                            QStringLiteral("GEN_MODULE_EXC_TIME")};
    // The assertion ends the test when a field is missing, because the loop below uses the
    // pointers without a check.
    for (const QString& key : keys)
        ASSERT_NE(scene.at(QStringLiteral("CHANNEL\\GEN_GROUP_GENERAL\\") + key), nullptr)
            << key.toStdString();
    // Only the value 1 shows the fields. 0 hides them, and so does 2, so the argument is compared
    // with 1 and not taken as a truth value. Bit 0 of the flags means hidden.
    for (int on : {1, 0, 2}) {
        UpdateScanTimeFieldsAccess(root, on);
        for (const QString& key : keys)
            EXPECT_EQ(scene.at(QStringLiteral("CHANNEL\\GEN_GROUP_GENERAL\\") + key)->GetFlags() & 1u,
                      on == 1 ? 0u : 1u)
                << key.toStdString() << on;
    }
    // A null root is tolerated by both functions, unlike the null group at the end of the address
    // test, which throws.
    EnsureScanTimeParams(nullptr);
    UpdateScanTimeFieldsAccess(nullptr, 1);
}

TEST(UserFieldAccess, AddressFieldsFollowTheAddressTypeAndTheDnsSwitch)
{
    CAppParamGroup group(QStringLiteral("TCPIP"));
    const char* fields[] = {"GEN_IPADDR", "GEN_NEWIPADDR",  "GEN_IPGATEWAY", "GEN_IPMASK",
                            "GEN_DOMAIN", "SEL_PORT_SPEED", "SELECT_DUPLEX"};
    for (const char* key : fields)
        AddNumeric(&group, QString::fromLatin1(key), 0);
    for (const char* key : {"GEN_PRIMARY_DNS", "GEN_SECONDARY_DNS"})
        AddNumeric(&group, QString::fromLatin1(key), 0);
    // Returns bit 0 of the flags, 1 for hidden. The pointer is not checked, so a key passed here
    // must have been added to the group above.
    auto hidden = [&](const char* key) {
        CAppParam* param = nullptr;
        group.GetAt<CAppParam>(QString::fromLatin1(key), param);
        return param->GetFlags() & 1u;
    };
    // Address type 1 hides the seven address fields and type 2 shows them again. The hidden state
    // is set up first so that the second call has something to undo.
    UpdateTcpIpFieldsAccess(&group, 1);
    for (const char* key : fields)
        EXPECT_EQ(hidden(key), 1u) << key;
    UpdateTcpIpFieldsAccess(&group, 2);
    // The first argument is the DNS switch and the second the address type. The two DNS fields are
    // shown only for switch 1 together with type 2; either condition alone leaves them hidden.
    UpdateDnsFieldsAccess(0, 2, &group);
    for (const char* key : fields)
        EXPECT_EQ(hidden(key), 0u) << key;
    // Adding the two bits checks both fields at once: 2 means both hidden, 0 both shown, and 1
    // would mean that they differ.
    EXPECT_EQ(hidden("GEN_PRIMARY_DNS") + hidden("GEN_SECONDARY_DNS"), 2u);
    UpdateDnsFieldsAccess(1, 2, &group);
    EXPECT_EQ(hidden("GEN_PRIMARY_DNS") + hidden("GEN_SECONDARY_DNS"), 0u);
    UpdateDnsFieldsAccess(1, 1, &group);
    EXPECT_EQ(hidden("GEN_PRIMARY_DNS") + hidden("GEN_SECONDARY_DNS"), 2u);
    EXPECT_THROW(UpdateTcpIpFieldsAccess(nullptr, 2), CAppException);
}

TEST(UserFieldAccess, InhibitFieldsFollowTheTrigger)
{
    struct Case
    {
        unsigned trigger;
        quint32 activation;
        quint32 activationAfter;
        quint32 activationHidden;
        quint32 timeHidden;
    };
    // With trigger 2 the activation field is shown and keeps its value, and the time field is
    // shown for activation 2 but hidden for 1. Triggers 1 and 4 hide both fields and reset the
    // activation to 0, for example from 2 to 0 in the third case.
    const Case cases[] = {{2, 2, 2, 0, 0}, {2, 1, 1, 0, 1}, {1, 2, 0, 1, 1}, {4, 1, 0, 1, 1}};
    for (const Case& check : cases) {
        // A new group for each case keeps flags and values from carrying over to the next one.
        CAppParamGroup connection(QStringLiteral("c"));
        CAppParamNumeric* activation =
            AddNumeric(&connection, QStringLiteral("GEN_PROD_INHIBIT_ACT"), check.activation, 0, 10, 19);
        CAppParamNumeric* time =
            AddNumeric(&connection, QStringLiteral("GEN_PROD_INHIBIT_TIME"), 5, 0, 100, 19);
        UpdateInhibitFieldsAccess(&connection, check.trigger);
        EXPECT_EQ(activation->GetVariant().ToULong(), check.activationAfter) << check.trigger;
        EXPECT_EQ(activation->GetFlags() & 1u, check.activationHidden) << check.trigger;
        EXPECT_EQ(time->GetFlags() & 1u, check.timeHidden) << check.trigger;
    }
    // Without both fields nothing changes.
    CAppParamGroup lone(QStringLiteral("c"));
    // With the time field present, trigger 1 would turn this 2 into 0 and hide it, as in the third
    // case above. The unchanged value and flags therefore show that the function stopped early.
    CAppParamNumeric* activation = AddNumeric(&lone, QStringLiteral("GEN_PROD_INHIBIT_ACT"), 2, 0, 10, 19);
    UpdateInhibitFieldsAccess(&lone, 1);
    EXPECT_EQ(activation->GetVariant().ToULong(), 2u);
    EXPECT_EQ(activation->GetFlags(), 0u);
}

TEST(UserFieldAccess, TheTransferFormatBoundsTheSize)
{
    struct Case
    {
        unsigned format;
        double size;
        int force;
        double sizeAfter;
        double minimum;
        quint32 readOnly;
    };
    // Format 1 raises the minimum to 1, so a size of 0 becomes 1 while 3 stays. Format 4 has
    // minimum 0 and keeps 5. Format 3 sets the size to 0, makes it read-only and leaves the
    // minimum at 9. With force the size falls to the minimum: 5 becomes 1 for format 1 and 0 for
    // format 0.
    const Case cases[] = {
        {1, 0, 0, 1, 1, 0}, {4, 5, 0, 5, 0, 0}, {3, 5, 0, 0, 9, 2},
        {1, 5, 1, 1, 1, 0}, {0, 5, 1, 0, 0, 0}, {1, 3, 0, 3, 1, 0},
    };
    for (const Case& check : cases) {
        CAppParamGroup connection(QStringLiteral("c"));
        CAppParamNumeric* size =
            AddNumeric(&connection, QStringLiteral("GEN_INPUT_SIZE"), check.size, 9, 500, 18);
        // Sets the read-only bit beforehand, so an expected 0 proves that the call cleared it.
        size->ModifyFlags(0, 2);
        ApplyTransferTypeToSize(size, check.format, &connection, nullptr, check.force);
        EXPECT_EQ(size->GetVariant().ToDouble(), check.sizeAfter) << check.format << check.size;
        EXPECT_EQ(size->GetMinValue().ToDouble(), check.minimum) << check.format << check.size;
        EXPECT_EQ(size->GetFlags() & 2u, check.readOnly) << check.format << check.size;
        // The default follows the minimum except for format 3, where the minimum stays at its old
        // value 9 while the size becomes 0.
        if (check.format != 3) {
            EXPECT_EQ(size->GetDefaultValue().ToDouble(), check.minimum) << check.format;
        }
    }
}

} // namespace
