#pragma once
// The configuration-file writer: turns the text of config.xml into the
// module's binary configuration (EipConfData.BIN). The protocol library
// imports these two calls by name and the writer library exports them; both
// build from this header, so a changed signature breaks the build.
//
// Texts cross as BSTRs: a pointer to zero-ended UTF-16 code units with the
// unit count times two stored as an unsigned 32-bit number just before them
// (ConfBstr.h makes and reads them).

#include "KORVO_ConfWriter_export.h"

#include <cstdint>

typedef char16_t* KORVO_BSTR;

// What Conf_WriteConfiguration answers.
enum : int {
    CONF_WRITER_OK = 0,
    // The document was refused; the errors document names why.
    CONF_WRITER_REFUSED = 1,
    // A null argument: nothing was written, not even the errors document.
    CONF_WRITER_BAD_ARGUMENT = 2,
};

extern "C" {

// Converts the document. On 0 *configuration holds the binary configuration
// (release it with Conf_FreeConfigurationFile) and *size its length in
// bytes. On any other value *errors (when it was given) holds a document
// "<Messages>" whose children each carry one message in their attribute
// "Value"; that text belongs to the writer and stays valid until its next
// call. The document stays the caller's.
KORVO_CONFWRITER_EXPORT int Conf_WriteConfiguration(KORVO_BSTR document, uint8_t** configuration,
                                                    uint32_t* size, KORVO_BSTR* errors);

// Releases a binary configuration that Conf_WriteConfiguration returned and
// sets the pointer to null; a null pointer is passed over.
KORVO_CONFWRITER_EXPORT void Conf_FreeConfigurationFile(uint8_t** configuration);
}
