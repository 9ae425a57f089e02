// The writer's two calls: the document read into the model, the model
// written as the binary configuration, or the errors as a document.

#include "KorvoConfWriter.h"

#include "ConfBstr.h"
#include "ConfDocumentReader.h"
#include "ConfErrorDocument.h"
#include "ConfImageWriter.h"

#include <cstring>
#include <mutex>
#include <new>

namespace {

// The errors document of the last refusal, the writer's until its next call.
struct WriterState
{
    std::mutex mutex;
    ConfBstr errors;
};

// Built on the first call and shared by all callers in the process, hence the mutex in it.
WriterState& State()
{
    static WriterState state;
    return state;
}

// Keeps the errors document in the shared state and lends its pointer to the caller, without a
// copy. The document is stored even when the caller gave no place for it.
int Refuse(const std::vector<std::string>& errors, KORVO_BSTR* out)
{
    WriterState& state = State();
    state.errors = ConfBstr(confwriter::ErrorDocument(errors));
    if (out != nullptr)
        *out = state.errors.get();
    return CONF_WRITER_REFUSED;
}

} // namespace

extern "C" KORVO_CONFWRITER_EXPORT int Conf_WriteConfiguration(KORVO_BSTR document, uint8_t** configuration,
                                                               uint32_t* size, KORVO_BSTR* errors)
{
    try {
        WriterState& state = State();
        const std::lock_guard<std::mutex> lock(state.mutex);
        // Comes before the argument check, so a call with a null argument also ends the life of
        // the text lent by the call before.
        state.errors.clear();
        if (errors != nullptr)
            *errors = nullptr;
        if (document == nullptr || configuration == nullptr || size == nullptr)
            return CONF_WRITER_BAD_ARGUMENT;
        *configuration = nullptr;
        *size = 0;
        std::vector<std::string> faults;
        confwriter::ConfDocument model;
        std::vector<uint8_t> image;
        // The image is written only from a model that was read in full; both steps add to the same
        // list of faults.
        if (!confwriter::ReadConfDocument(ConfBstrText(document), model, faults) ||
            !confwriter::WriteConfImage(model, image, faults))
            return Refuse(faults, errors);
        // The vector frees its own memory on return, so the caller gets a separate array, made
        // with new[] to match the delete[] in Conf_FreeConfigurationFile. The outputs are set
        // after the copy: if this allocation throws, they still hold null and 0.
        auto* bytes = new uint8_t[image.size()];
        std::memcpy(bytes, image.data(), image.size());
        *configuration = bytes;
        *size = static_cast<uint32_t>(image.size());
        return CONF_WRITER_OK;
    } catch (const std::bad_alloc&) {
        return Refuse({"The configuration could not be converted: out of memory."}, errors);
    } catch (...) {
        return Refuse({"The configuration could not be converted: an internal error occurred."}, errors);
    }
}

extern "C" KORVO_CONFWRITER_EXPORT void Conf_FreeConfigurationFile(uint8_t** configuration)
{
    if (configuration == nullptr)
        return;
    // Deleting null does nothing, so a second call with the same variable is harmless.
    delete[] * configuration;
    *configuration = nullptr;
}
