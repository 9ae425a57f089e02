#pragma once
// A store folder of one test (the active configuration folder of a private
// settings sandbox), and the raw bytes of dictionaries and records for
// reader fixtures.

#include "SettingsSandbox.h"
#include "TestSupport.h"

#include "wire/ByteWriter.h"

#include <QString>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace korvo::test {

using Bytes = std::vector<unsigned char>;

class StoreFolder
{
public:
    StoreFolder()
    {
        m_settings.writeConfigPathIni("ConfigPath=Plant\r\n");
        std::filesystem::create_directories(path());
    }
    std::filesystem::path path() const { return (m_settings.configFolder() + "/Plant").toStdString(); }
    std::filesystem::path file(const std::string& name) const { return path() / name; }
    SettingsSandbox& settings() { return m_settings; }

private:
    SettingsSandbox m_settings;
};

// One dictionary record: number, then the name in its field of
// `fieldBytes` bytes (2 bytes a character, or 1 with ansi), NUL-padded; a
// name that fills the field keeps no NUL.
inline void AppendName(Bytes& out, uint32_t number, const std::u16string& name, size_t fieldBytes = 100,
                       bool ansi = false)
{
    wire::ByteWriter writer(out);
    writer.u32le(number);
    const size_t at = out.size();
    for (char16_t unit : name) {
        if (ansi)
            writer.u8(uint8_t(unit));
        else
            writer.u16le(unit);
    }
    out.resize(at + fieldBytes, 0);
}

// One element: n, count, key and the data.
inline void AppendElement(Bytes& out, uint32_t count, uint32_t key, const Bytes& data)
{
    wire::ByteWriter writer(out);
    writer.u32le(uint32_t(data.size()));
    writer.u32le(count);
    writer.u32le(key);
    writer.bytes(data.data(), data.size());
}

// One record: L, a, b, the name's number, then the elements' bytes.
inline void AppendRecord(Bytes& out, uint32_t a, uint32_t b, uint32_t name, const Bytes& elements)
{
    wire::ByteWriter writer(out);
    writer.u32le(uint32_t(12 + elements.size()));
    writer.u32le(a);
    writer.u32le(b);
    writer.u32le(name);
    writer.bytes(elements.data(), elements.size());
}

inline Bytes Word(uint32_t value)
{
    Bytes bytes;
    wire::ByteWriter(bytes).u32le(value);
    return bytes;
}

// UTF-16 texts, each with its NUL.
inline Bytes Texts(const std::vector<std::u16string>& texts)
{
    Bytes bytes;
    wire::ByteWriter writer(bytes);
    for (const std::u16string& text : texts) {
        for (char16_t unit : text)
            writer.u16le(unit);
        writer.u16le(0);
    }
    return bytes;
}

} // namespace korvo::test
