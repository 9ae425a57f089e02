// An arbitrary config.xml (its bytes taken as UTF-8 text, as the seeds are
// written) read and converted as the configuration-file writer does it. A
// document it cannot store is refused with errors; anything else (a crash,
// a sanitizer report, a refusal without a reason) is a finding.

#include "ConfDocumentReader.h"
#include "ConfImageWriter.h"
#include "ConfText.h"

#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace confwriter;
    const std::u16string text = Utf8ToUtf16(std::string_view(reinterpret_cast<const char*>(data), size));
    ConfDocument document;
    std::vector<std::string> errors;
    std::vector<uint8_t> image;
    const bool written = ReadConfDocument(text, document, errors) && WriteConfImage(document, image, errors);
    if (written && (image.empty() || !errors.empty()))
        std::abort();
    if (!written && errors.empty())
        std::abort();
    return 0;
}
