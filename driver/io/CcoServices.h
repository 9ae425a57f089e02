#pragma once
// The services of the connection configuration class (0xF3) at class and
// instance level, refused while access to the object is off.

#include <cstdint>
#include <vector>

struct MrRequest;

struct CcoRequest
{
    uint8_t service = 0;
    bool hasInstance = false;
    uint32_t instance = 0;
    bool hasAttribute = false;
    uint16_t attribute = 0;
    const uint8_t* data = nullptr;
    uint16_t length = 0;
};

struct CcoAnswer
{
    uint8_t general = 0;
    uint16_t extended = 0;
    std::vector<uint8_t> data;
};

CcoAnswer CCO_Serve(const CcoRequest& request);
// The object manager's entry: the decoded request served and its reply
// written.
int CCO_ServiceEntry(MrRequest* request);
