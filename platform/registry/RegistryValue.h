#pragma once
// One value of the registry store: a text or a 32-bit number.

#include <QString>

namespace korvo::registry {

enum class RegistryValueType {
    String, // REG_SZ
    Dword,  // REG_DWORD
};

struct RegistryValue
{
    RegistryValueType type = RegistryValueType::String;
    QString text;
    quint32 number = 0;

    static RegistryValue string(const QString& text) { return {RegistryValueType::String, text, 0}; }
    static RegistryValue dword(quint32 number) { return {RegistryValueType::Dword, QString(), number}; }

    friend bool operator==(const RegistryValue&, const RegistryValue&) = default;
};

} // namespace korvo::registry
