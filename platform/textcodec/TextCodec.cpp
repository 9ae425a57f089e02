// UTF-16 <-> 8-bit code page conversions over iconv, with the platform's
// handling of bytes and characters the code page has no place for.

#include "TextCodec.h"

#include "wire/ByteReader.h"
#include "wire/ByteWriter.h"

#include <atomic>
#include <cerrno>
#include <iconv.h>

namespace korvo::textcodec {
namespace {

std::atomic<CodePage> g_ansiCodePage{CodePage::Windows1252};

const char* iconvName(CodePage codePage)
{
    return codePage == CodePage::Japanese932 ? "CP932" : "CP1252";
}

// Owns one iconv descriptor.
class Converter
{
public:
    Converter(const char* to, const char* from) : m_handle(iconv_open(to, from)) {}
    ~Converter()
    {
        if (valid())
            iconv_close(m_handle);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    bool valid() const { return m_handle != reinterpret_cast<iconv_t>(-1); }

    // Converts as much as possible; returns the errno that stopped it (0 at the end).
    int run(const char*& in, size_t& inLeft, std::string& out)
    {
        char buffer[1024];
        while (inLeft > 0) {
            char* outPtr = buffer;
            size_t outLeft = sizeof buffer;
            size_t result = iconv(m_handle, const_cast<char**>(&in), &inLeft, &outPtr, &outLeft);
            out.append(buffer, static_cast<size_t>(outPtr - buffer));
            if (result == static_cast<size_t>(-1) && errno != E2BIG)
                return errno;
        }
        return 0;
    }

private:
    iconv_t m_handle;
};

// Windows-1252 leaves five bytes undefined; the platform gave them the C1
// control of the same number, and took those controls back to the bytes.
bool isUndefined1252(unsigned value)
{
    return value == 0x81 || value == 0x8D || value == 0x8F || value == 0x90 || value == 0x9D;
}

} // namespace

CodePage ansiCodePage()
{
    return g_ansiCodePage.load();
}

void setAnsiCodePage(CodePage codePage)
{
    g_ansiCodePage.store(codePage);
}

std::u16string decode(std::string_view bytes, CodePage codePage)
{
    Converter converter("UTF-16LE", iconvName(codePage));
    std::string out;
    const char* in = bytes.data();
    size_t inLeft = bytes.size();
    while (inLeft > 0) {
        int stop = converter.valid() ? converter.run(in, inLeft, out) : EILSEQ;
        if (stop == 0)
            break;
        // An undefined or incomplete sequence: replace one byte and go on, so
        // that every byte read is accounted for.
        unsigned value = static_cast<unsigned char>(*in);
        bool c1 = codePage == CodePage::Windows1252 && isUndefined1252(value);
        const char16_t replacement = c1 ? static_cast<char16_t>(value) : u'\uFFFD';
        out += utf16LittleEndian(std::u16string_view(&replacement, 1));
        ++in;
        --inLeft;
    }
    return fromUtf16LittleEndian(out);
}

std::u16string decode(std::string_view bytes)
{
    return decode(bytes, ansiCodePage());
}

std::string utf16LittleEndian(std::u16string_view text)
{
    std::string bytes(text.size() * 2, '\0');
    wire::ByteWriter writer(bytes.data(), bytes.size());
    for (char16_t unit : text)
        writer.u16le(unit);
    return bytes;
}

std::u16string fromUtf16LittleEndian(std::string_view bytes)
{
    wire::ByteReader reader(bytes.data(), bytes.size());
    std::u16string text;
    text.reserve(bytes.size() / 2);
    while (reader.remaining() >= 2)
        text.push_back(static_cast<char16_t>(reader.u16le()));
    return text;
}

std::string encode(std::u16string_view text, CodePage codePage, bool* lossless)
{
    std::string utf16Bytes = utf16LittleEndian(text);

    Converter converter(iconvName(codePage), "UTF-16LE");
    std::string out;
    const char* in = utf16Bytes.data();
    size_t inLeft = utf16Bytes.size();
    bool held = true;
    while (inLeft > 0) {
        int stop = converter.valid() ? converter.run(in, inLeft, out) : EILSEQ;
        if (stop == 0)
            break;
        wire::ByteReader units(in, inLeft);
        const unsigned unit = units.u16le();
        size_t skip = 2;
        if (unit >= 0xD800 && unit <= 0xDBFF && inLeft >= 4) {
            const unsigned next = units.u16le();
            if (next >= 0xDC00 && next <= 0xDFFF)
                skip = 4;
        }
        if (codePage == CodePage::Windows1252 && isUndefined1252(unit)) {
            out.push_back(static_cast<char>(unit));
        } else {
            out.push_back('?');
            held = false;
        }
        in += skip;
        inLeft -= skip < inLeft ? skip : inLeft;
    }
    if (lossless)
        *lossless = held;
    return out;
}

std::string encode(std::u16string_view text)
{
    return encode(text, ansiCodePage());
}

} // namespace korvo::textcodec
