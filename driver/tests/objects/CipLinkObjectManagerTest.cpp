// The object manager's class registry, instances and class-level services.

#include "wire/CipVocabulary.h"
#include "../../objects/ObjectManager.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Tests the object manager alone, without router or stack: classes are registered, instances
// created and deleted, and the class-level answers built straight from an OmClassData. The fixture
// starts the manager with an empty registry for each test and shuts it down afterwards. This
// handler is never run; its address only shows that OM_GetServiceFunc returns what was registered.
int NoService(MrRequest*)
{
    return 0;
}

// The defaults allow two instances of 8 bytes without class data, so a test names only what it
// depends on.
OmRegistration Registration(uint16_t classId, uint16_t maxInstances = 2, uint16_t size = 8,
                            OmClassData* classData = nullptr)
{
    OmRegistration registration;
    registration.wClassId = classId;
    registration.serviceEntry = NoService;
    registration.wMaxInstances = maxInstances;
    registration.wInstanceSize = size;
    registration.classData = classData;
    return registration;
}

class CipLinkObjectManager : public testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(OM_Init()); }
    void TearDown() override { OM_Exit(); }
};

TEST_F(CipLinkObjectManager, RegistersUpTo32DistinctClasses)
{
    // Class number 0 is not accepted, even while the registry is empty.
    EXPECT_FALSE(OM_RegisterObject(Registration(0)));
    for (uint16_t classId = 1; classId <= OM_NB_OBJ_MAX; ++classId)
        ASSERT_TRUE(OM_RegisterObject(Registration(classId)));
    EXPECT_FALSE(OM_RegisterObject(Registration(0x100)));
    ASSERT_TRUE(OM_UnRegisterObject(5));
    // A slot is free at this point, so the refusal can only come from class 6 being registered
    // already. The next line uses that slot for the number refused before.
    EXPECT_FALSE(OM_RegisterObject(Registration(6))) << "taken";
    EXPECT_TRUE(OM_RegisterObject(Registration(0x100)));
    EXPECT_EQ(OM_RegisteredCount(), OM_NB_OBJ_MAX);
    EXPECT_EQ(OM_GetServiceFunc(0x100), &NoService);
    EXPECT_EQ(OM_GetServiceFunc(5), nullptr);
}

TEST_F(CipLinkObjectManager, InstancesUpdateTheClassData)
{
    OmClassData classData;
    classData.wRevision = 2;
    ASSERT_TRUE(OM_RegisterObject(Registration(0x301, 2, 8, &classData)));
    // The higher number is created first, so the maximum of 7 must survive the later creation of
    // 3.
    void* first = OM_CreateObject(0x301, 7);
    void* second = OM_CreateObject(0x301, 3);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(OM_CreateObject(0x301, 9), nullptr) << "class full";
    EXPECT_EQ(OM_CreateObject(0x302, 1), nullptr) << "unknown class";
    EXPECT_EQ(classData.wNumInstances, 2);
    EXPECT_EQ(classData.wMaxInstance, 7);
    EXPECT_EQ(OM_GetObject(0x301, 3), second);
    // Instance 0 stands for the class and returns the registered structure itself, not a copy.
    EXPECT_EQ(OM_GetObject(0x301, 0), &classData);
    EXPECT_EQ(OM_GetObject(0x301, 4), nullptr);
    ASSERT_TRUE(OM_DeleteObject(0x301, 7));
    EXPECT_FALSE(OM_DeleteObject(0x301, 7));
    // Deleting lowers the count in the caller's structure and frees the room that instance 9 was
    // refused before.
    EXPECT_EQ(classData.wNumInstances, 1);
    EXPECT_NE(OM_CreateObject(0x301, 9), nullptr) << "room again";
}

TEST_F(CipLinkObjectManager, ClassLevelServicesAnswerFromTheClassData)
{
    OmClassData classData;
    classData.wRevision = 3;
    classData.wMaxInstance = 0x0102;
    classData.wNumInstances = 5;
    uint8_t buffer[16];
    // The length field goes in as the buffer's capacity and comes back as the length of the reply,
    // here 4 header bytes and three words.
    ObjReplyDescriptor reply{buffer, sizeof buffer};
    OM_GetClassAttributeAll(classData, reply);
    EXPECT_EQ(Bytes(buffer, buffer + reply.wLength), (Bytes{0x81, 0, 0, 0, 3, 0, 2, 1, 5, 0}));
    struct Case
    {
        bool hasAttribute;
        uint16_t attribute;
        Bytes reply;
    };
    const Case cases[] = {{true, 1, {0x8E, 0, 0, 0, 3, 0}},
                          {true, 2, {0x8E, 0, 0, 0, 2, 1}},
                          {true, 3, {0x8E, 0, 0, 0, 5, 0}},
                          {true, 4, {0x8E, 0, korvo::cip::status::kAttributeNotSupported, 0}},
                          {false, 0, {0x8E, 0, korvo::cip::status::kPathSegmentError, 0}}};
    for (const Case& c : cases) {
        // A new descriptor for each case restores the capacity, which the previous call replaced
        // with its reply length.
        ObjReplyDescriptor single{buffer, sizeof buffer};
        OM_GetClassAttributeSingle(classData, c.hasAttribute, c.attribute, single);
        EXPECT_EQ(Bytes(buffer, buffer + single.wLength), c.reply) << "attribute " << c.attribute;
    }
    // A reply buffer too small for the data gets 0x11, never an overrun.
    ObjReplyDescriptor tiny{buffer, 6};
    OM_GetClassAttributeAll(classData, tiny);
    EXPECT_EQ(Bytes(buffer, buffer + tiny.wLength),
              (Bytes{0x81, 0, korvo::cip::status::kReplyDataTooLarge, 0}));
}

} // namespace
