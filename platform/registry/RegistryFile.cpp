// Parsing and writing of the registry store's text.

#include "RegistryFile.h"

#include <QStringList>

namespace korvo::registry {
namespace {

// Converts the settings store between text and a list of keys, each with its named values. parse
// takes one line at a time, has readQuoted and readValue decode it and stores the result through
// setValue; toText is the reverse, with quoted as the counterpart of readQuoted. Keys and values
// keep the order and spelling in which they were first added, while lookups ignore case. Comments
// in the text are not kept, as toText writes its own heading.
bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

QString quoted(const QString& text)
{
    // Escaping line breaks keeps each value on one line, which parse relies on because it splits
    // at LF first. Each escape written here needs its case in readQuoted.
    QString out = QStringLiteral("\"");
    for (QChar c : text) {
        switch (c.unicode()) {
        case '\\':
            out += QLatin1String("\\\\");
            break;
        case '"':
            out += QLatin1String("\\\"");
            break;
        case '\n':
            out += QLatin1String("\\n");
            break;
        case '\r':
            out += QLatin1String("\\r");
            break;
        case '\t':
            out += QLatin1String("\\t");
            break;
        default:
            out += c;
        }
    }
    return out + QLatin1Char('"');
}

// Reads a quoted text starting at position (the opening quote); moves
// position past the closing quote.
std::optional<QString> readQuoted(const QString& line, qsizetype& position)
{
    if (position >= line.size() || line[position] != QLatin1Char('"'))
        return std::nullopt;
    QString text;
    // position moves only on success, so a caller whose read fails still has the old one.
    for (qsizetype i = position + 1; i < line.size(); ++i) {
        QChar c = line[i];
        if (c == QLatin1Char('"')) {
            position = i + 1;
            return text;
        }
        if (c != QLatin1Char('\\')) {
            text += c;
            continue;
        }
        // The index steps onto the escaped character; a line that ends in a backslash has none and
        // is refused.
        if (++i >= line.size())
            return std::nullopt;
        switch (line[i].unicode()) {
        case '\\':
            text += QLatin1Char('\\');
            break;
        case '"':
            text += QLatin1Char('"');
            break;
        case 'n':
            text += QLatin1Char('\n');
            break;
        case 'r':
            text += QLatin1Char('\r');
            break;
        case 't':
            text += QLatin1Char('\t');
            break;
        // Unknown escapes are refused, so a path must have its backslashes doubled: "C:\dir" fails
        // at \d.
        default:
            return std::nullopt;
        }
    }
    return std::nullopt;
}

std::optional<RegistryValue> readValue(const QString& text)
{
    if (text.startsWith(QLatin1Char('"'))) {
        qsizetype position = 0;
        std::optional<QString> string = readQuoted(text, position);
        // Only blanks may follow the closing quote; a comment after the value makes the line
        // invalid.
        if (!string || !text.mid(position).trimmed().isEmpty())
            return std::nullopt;
        return RegistryValue::string(*string);
    }
    if (text.startsWith(QLatin1String("dword:"), Qt::CaseInsensitive)) {
        QString digits = text.mid(6).trimmed();
        bool ok = false;
        uint number = digits.toUInt(&ok, 16);
        // The digits are hexadecimal, so dword:10 is 16. Nine digits are refused even when leading
        // zeros would let the number fit.
        if (!ok || digits.isEmpty() || digits.size() > 8)
            return std::nullopt;
        return RegistryValue::dword(number);
    }
    return std::nullopt;
}

} // namespace

std::optional<RegistryFile> RegistryFile::parse(const QString& text, QString* error)
{
    RegistryFile file;
    const QStringList lines = text.split(QLatin1Char('\n'));
    Key* current = nullptr;
    for (qsizetype number = 0; number < lines.size(); ++number) {
        // Trimming also removes the CR of a CR LF file; blanks inside quotes are untouched.
        QString line = lines[number].trimmed();
        // One bad line refuses the whole text. In Registry.cpp that makes changeStore refuse too,
        // so a store that cannot be parsed is not overwritten.
        auto fail = [&](const QString& reason) {
            if (error)
                *error = QStringLiteral("line %1: %2").arg(number + 1).arg(reason);
            return std::nullopt;
        };
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            if (!line.endsWith(QLatin1Char(']')) || line.size() < 3)
                return fail(QStringLiteral("a key line must read [key path]"));
            QString path = line.mid(1, line.size() - 2).trimmed();
            // The key is looked up after adding, since growing m_keys can move its elements. A
            // repeated header continues the key already there.
            file.addKey(path);
            current = file.findKey(path);
            continue;
        }
        if (!current)
            return fail(QStringLiteral("a value before the first key"));
        qsizetype position = 0;
        std::optional<QString> name = readQuoted(line, position);
        if (!name)
            return fail(QStringLiteral("a value line must begin with a quoted name"));
        QString rest = line.mid(position).trimmed();
        if (!rest.startsWith(QLatin1Char('=')))
            return fail(QStringLiteral("'=' expected after the value name"));
        std::optional<RegistryValue> value = readValue(rest.mid(1).trimmed());
        if (!value)
            return fail(QStringLiteral("a value must be a quoted text or dword:<hex>"));
        // A name repeated under a key takes the last value. The key exists by now, so m_keys does
        // not grow and current stays valid.
        file.setValue(current->path, *name, *value);
    }
    return file;
}

QString RegistryFile::toText() const
{
    QString text = QStringLiteral("; KORVO settings store: one [key path] per registry key,\n"
                                  "; values \"name\"=\"text\" or \"name\"=dword:<8 hex digits>.\n");
    // A key without values still gets its header line and so survives a rewrite. Key paths are
    // written as they are, with single backslashes, unlike quoted names and texts.
    for (const Key& key : m_keys) {
        text += QStringLiteral("\n[") + key.path + QLatin1String("]\n");
        for (const auto& [name, value] : key.values) {
            text += quoted(name) + QLatin1Char('=');
            // Padding to eight digits writes 255 as dword:000000ff.
            if (value.type == RegistryValueType::Dword)
                text += QStringLiteral("dword:%1").arg(value.number, 8, 16, QLatin1Char('0'));
            else
                text += quoted(value.text);
            text += QLatin1Char('\n');
        }
    }
    return text;
}

RegistryFile::Key* RegistryFile::findKey(const QString& keyPath)
{
    for (Key& key : m_keys) {
        if (sameName(key.path, keyPath))
            return &key;
    }
    return nullptr;
}

const RegistryFile::Key* RegistryFile::findKey(const QString& keyPath) const
{
    return const_cast<RegistryFile*>(this)->findKey(keyPath);
}

bool RegistryFile::hasKey(const QString& keyPath) const
{
    // A key also exists when it is merely the parent of a stored one: with A\B\C stored, A\B is
    // found. The added backslash keeps A\B from matching A\Bee.
    QString prefix = keyPath + QLatin1Char('\\');
    for (const Key& key : m_keys) {
        if (sameName(key.path, keyPath) || key.path.startsWith(prefix, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

const RegistryValue* RegistryFile::value(const QString& keyPath, const QString& name) const
{
    const Key* key = findKey(keyPath);
    if (!key)
        return nullptr;
    // The result points into this object, so it must be copied before the store changes or goes
    // away, as queryRegistryValue does.
    for (const auto& [valueName, value] : key->values) {
        if (sameName(valueName, name))
            return &value;
    }
    return nullptr;
}

void RegistryFile::addKey(const QString& keyPath)
{
    if (!findKey(keyPath))
        m_keys.push_back(Key{keyPath, {}});
}

void RegistryFile::setValue(const QString& keyPath, const QString& name, const RegistryValue& value)
{
    addKey(keyPath);
    Key* key = findKey(keyPath);
    for (auto& [valueName, existing] : key->values) {
        if (sameName(valueName, name)) {
            // Value and type are both replaced, while the name keeps its first spelling and place.
            existing = value;
            return;
        }
    }
    key->values.emplace_back(name, value);
}

bool RegistryFile::removeValue(const QString& keyPath, const QString& name)
{
    Key* key = findKey(keyPath);
    if (!key)
        return false;
    for (auto it = key->values.begin(); it != key->values.end(); ++it) {
        if (sameName(it->first, name)) {
            // Erasing invalidates the iterator, hence the immediate return; setValue keeps names
            // unique, so one match is enough. The key itself stays, even when left empty.
            key->values.erase(it);
            return true;
        }
    }
    return false;
}

} // namespace korvo::registry
