#pragma once
// Helpers for the tests of the stack's own CIP objects: a fixture that
// builds the object manager, router, explicit-message server and object
// API without the running stack, and serves a request through all of them
// the way a target session's request travels (router, queue, application
// side, reply mail, explicit-message server), returning the reply bytes.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace ciplink::test {

using Bytes = std::vector<uint8_t>;

class ObjectsFixture : public testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Identity, TCP/IP Interface and Ethernet Link, as the stack's start
    // creates them.
    void CreateStandardObjects();
    // The reply the target would send (header, status words, data); empty
    // when nothing would be sent. The stack is online while it is served.
    Bytes Serve(const Bytes& request);
    // The same, handed to the class's service entry without the router's
    // class rule (as a connection bound to the class would).
    Bytes ServeClass(const Bytes& request);
    // The same with the reply room a request of that transport leaves.
    Bytes ServeClassWithRoom(const Bytes& request, uint16_t room);
    // The router's result of the last Serve (1, 0 or -1).
    int LastResult() const { return m_lastResult; }
    // Requests that reached the application side in the last Serve.
    bool LastDeferred() const { return m_lastDeferred; }

    // What the summary query answers (false: the stack cannot be asked).
    static void SetSummary(uint16_t summary, bool answered = true);

private:
    Bytes ServeRecord(const Bytes& request, bool throughRouter, uint16_t room);

    int m_lastResult = 0;
    bool m_lastDeferred = false;
};

// A Message Router request: service, path (padded to words), data.
Bytes Request(uint8_t service, const Bytes& path, const Bytes& data = {});
// A logical path to class / instance / attribute (attribute 0: none).
Bytes LogicalPath(uint16_t classId, uint32_t instance, uint16_t attribute = 0);
// A reply header {service | 0x80, 0, status, 0} followed by the data.
Bytes Reply(uint8_t service, uint8_t status, const Bytes& data = {});

} // namespace ciplink::test
