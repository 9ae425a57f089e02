#pragma once
// Answers of the classes whose service entry takes the router's request
// record: a status, data bytes, or the common class-level services.

#include <cstdint>

struct MrRequest;
struct OmClassData;

// The request's answer is the status without data; returns 1.
int MR_AnswerStatus(MrRequest* request, uint8_t generalStatus, uint16_t extendedStatus = 0);
// The answer is success with the bytes (0x11 without data when they do not
// fit the reply buffer); returns 1.
int MR_AnswerData(MrRequest* request, const uint8_t* bytes, uint32_t length);
// Class-level services of a class without services of its own:
// Get_Attributes_All and Get_Attribute_Single from the class data when
// allowed (`allowAll`), every other service 0x08; returns 1.
int MR_AnswerClassLevel(MrRequest* request, const OmClassData& classData, bool allowAll);
