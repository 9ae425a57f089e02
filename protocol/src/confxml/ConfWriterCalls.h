#pragma once
// The two calls of the configuration-file writer as the output makes them:
// the writer library's own, unless a test put others in their place.

#include "KorvoConfWriter.h"

struct ConfWriterCalls
{
    int (*write)(KORVO_BSTR document, uint8_t** configuration, uint32_t* size, KORVO_BSTR* errors);
    void (*release)(uint8_t** configuration);
};

// Null puts the writer library's calls back.
void SetConfWriterCalls(const ConfWriterCalls* calls);
const ConfWriterCalls& GetConfWriterCalls();
