// The shared library as the protocol library binds it: every export is
// there by its name, and without a stand-in its requests go to the driver.

#include "CipProbe.h"

#include "CipLink.h"

#include <gtest/gtest.h>

#include <string>

#include <dlfcn.h>

namespace {

// Reads as 192.168.1.10. It only has to be nonzero, because the test that uses it expects a
// refusal before any traffic.
constexpr uint32_t kLibraryDeviceIp = 0xC0A8010A;

// These strings go to dlsym exactly as written, so renaming an export, or letting it get a C++
// mangled name, fails the first test.
const char* const kExports[] = {
    "CipProbe_TestDiagObjVersion",
    "CipProbe_GetModuleInfo",
    "CipProbe_Reset",
    "CipProbe_GetIdentity",
    "CipProbe_GetInputIOCnx",
    "CipProbe_GetOutputIOCnx",
    "CipProbe_GetIOCnxStat",
    "CipProbe_GetInputLocalSlave",
    "CipProbe_GetOutputLocalSlave",
    "CipProbe_GetLocalSlaveStat",
    "CipProbe_SetIOCnxDiagCounters",
    "CipProbe_SetLocalSlaveDiagCounters",
    "CipProbe_SetIOCnxCheckingTime",
    "CipProbe_SetLocalSlaveCheckingTime",
    "CipProbe_GetClassConnectionManager",
    "CipProbe_GetClassEthernetLink",
    "CipProbe_GetClassTcpIp",
    "CipProbe_GetQualityOfService",
    "CipProbe_SetQualityOfService",
    "CipProbe_Ping",
    "EIP_File_GetEDSFileSize",
    "EIP_File_GetEDSFile",
};

// Ties the dlopen handle to a scope, so an ASSERT that leaves the test early still closes the
// library. Copying is deleted because two owners would call dlclose twice for one dlopen.
class LoadedLibrary
{
public:
    // RTLD_NOW resolves undefined symbols during loading, so an unresolved one shows up as a null
    // handle here and not at a later call. RTLD_LOCAL keeps the library's symbols from resolving
    // references in libraries loaded afterwards.
    explicit LoadedLibrary(const std::string& file) : m_handle(dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL)) {}
    ~LoadedLibrary()
    {
        if (m_handle != nullptr)
            dlclose(m_handle);
    }
    LoadedLibrary(const LoadedLibrary&) = delete;
    LoadedLibrary& operator=(const LoadedLibrary&) = delete;

    void* handle() const { return m_handle; }

private:
    void* m_handle;
};

TEST(CipProbeLibrary, EveryExportResolvesByName)
{
    LoadedLibrary library(std::string(KORVO_BIN_DIR) + "/libCipProbe.so");
    // dlerror reports the latest dl failure, so it is read before any other dl call.
    ASSERT_NE(nullptr, library.handle()) << dlerror();
    for (const char* name : kExports)
        EXPECT_NE(nullptr, dlsym(library.handle(), name)) << name;
    // Internal steps of the upload stay inside.
    EXPECT_EQ(nullptr, dlsym(library.handle(), "EIP_File_InitiateUpload"));
}

TEST(CipProbeLibrary, RequestsGoToTheDriverWhichIsNotStarted)
{
    LoadedLibrary library(std::string(KORVO_BIN_DIR) + "/libCipProbe.so");
    ASSERT_NE(nullptr, library.handle()) << dlerror();
    using GetIdentity = uint32_t (*)(uint32_t, CipProbeIdentity*, uint16_t*, uint8_t*, uint32_t*);
    // The cast hides any mismatch from the compiler, so the alias must be kept in step with the
    // exported signature by hand.
    const auto getIdentity = reinterpret_cast<GetIdentity>(dlsym(library.handle(), "CipProbe_GetIdentity"));
    ASSERT_NE(nullptr, getIdentity);

    CipProbeIdentity identity{};
    uint16_t size = sizeof(identity);
    // A nonzero start value lets the final check for 0 prove that the call wrote the status.
    uint8_t cipStatus = 0xEE;
    uint32_t status = 0;
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(0u, getIdentity(kLibraryDeviceIp, &identity, &size, &cipStatus, &status));
    const std::string line = ::testing::internal::GetCapturedStdout();
    // The driver refuses before anything reaches the network.
    EXPECT_TRUE(status == CIPLINK_STATUS_RECEIVE_THREAD_DOWN || status == CIPLINK_STATUS_NOT_STARTED)
        << status;
    // The number in the printed line must be the same one returned through the status pointer.
    EXPECT_EQ("CipLink_SendReceiveEm_UnConnected Failed!, dwStatus = " + std::to_string(status) + "\n", line);
    EXPECT_EQ(0, cipStatus);
}

} // namespace
