// Functions of a loaded library found through its file's symbol table.

#include "LoadedLibrary.h"

#include <QFile>
#include <QFileInfo>

#include <cxxabi.h>
#include <elf.h>
#include <link.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace korvo::road {
namespace {

// The lookup's request and its answer in one object: FindLoaded reads fileName from it and fills
// path and base only on a match, so an empty path afterwards means not found.
struct Found
{
    QString fileName;
    QString path;
    quintptr base = 0;
};

// Called by dl_iterate_phdr once for each loaded object. Zero goes on to the next object and any
// other value ends the walk, so the first match wins.
int FindLoaded(dl_phdr_info* info, size_t, void* data)
{
    auto* found = static_cast<Found*>(data);
    if (!info->dlpi_name || !*info->dlpi_name)
        return 0;
    const QString path = QFile::decodeName(info->dlpi_name);
    // Only the last path component is compared, so "libX.so" matches wherever the library was
    // loaded from.
    if (QFileInfo(path).fileName() != found->fileName)
        return 0;
    found->path = path;
    // The offset between the addresses in the file and those in memory; Function adds it to a
    // symbol's value.
    found->base = info->dlpi_addr;
    return 1;
}

// Bytes of the file at an offset; empty when it ends before.
QByteArray ReadAt(QFile& file, quint64 offset, quint64 size)
{
    if (!file.seek(qint64(offset)))
        return {};
    QByteArray bytes = file.read(qint64(size));
    // A short read counts as a failure, so callers need only test for empty before they treat the
    // bytes as whole structures.
    return quint64(bytes.size()) == size ? bytes : QByteArray();
}

QString Demangled(const char* name)
{
    int status = 0;
    // The demangler allocates its result with malloc, hence std::free as the deleter.
    std::unique_ptr<char, decltype(&std::free)> text(abi::__cxa_demangle(name, nullptr, nullptr, &status),
                                                     &std::free);
    // A name that is not mangled, such as that of an extern "C" function, fails to demangle and is
    // compared as it stands.
    return status == 0 && text ? QString::fromUtf8(text.get()) : QString::fromUtf8(name);
}

} // namespace

LoadedLibrary::LoadedLibrary(const QString& fileName)
{
    Found found{fileName, {}, 0};
    dl_iterate_phdr(&FindLoaded, &found);
    m_path = found.path;
    m_base = found.base;
    if (m_path.isEmpty())
        m_error = fileName + QStringLiteral(" is not loaded");
}

void* LoadedLibrary::Function(const QString& signature)
{
    if (m_path.isEmpty())
        return nullptr;
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly)) {
        m_error = m_path + QStringLiteral(": ") + file.errorString();
        return nullptr;
    }
    const QByteArray head = ReadAt(file, 0, sizeof(Elf64_Ehdr));
    Elf64_Ehdr header{};
    if (head.isEmpty() || std::memcmp(head.constData(), ELFMAG, SELFMAG) != 0 ||
        quint8(head[EI_CLASS]) != ELFCLASS64) {
        m_error = m_path + QStringLiteral(" is no 64-bit ELF file");
        return nullptr;
    }
    std::memcpy(&header, head.constData(), sizeof header);
    const QByteArray sectionBytes =
        ReadAt(file, header.e_shoff, quint64(header.e_shnum) * sizeof(Elf64_Shdr));
    if (sectionBytes.isEmpty()) {
        m_error = m_path + QStringLiteral(": its section headers cannot be read");
        return nullptr;
    }
    const auto* sections = reinterpret_cast<const Elf64_Shdr*>(sectionBytes.constData());
    // The last word of the signature, to demangle only the names that hold it.
    QString word = signature.left(signature.indexOf(u'('));
    // "COnlineSession::GoOnline()" was cut to "COnlineSession::GoOnline" and now becomes
    // "GoOnline". Without a colon lastIndexOf gives -1, so mid(0) keeps the whole word. Cutting at
    // the parenthesis first keeps colons in parameter types out of this.
    word = word.mid(word.lastIndexOf(u':') + 1);
    const QByteArray mangledPart = word.toUtf8();
    for (int s = 0; s < header.e_shnum; ++s) {
        // SHT_SYMTAB is the full table, which also names functions the library does not export.
        // Its sh_link is the index of the section with the names, so it is checked before it is
        // used as one.
        if (sections[s].sh_type != SHT_SYMTAB || sections[s].sh_link >= header.e_shnum)
            continue;
        const QByteArray symbols = ReadAt(file, sections[s].sh_offset, sections[s].sh_size);
        const Elf64_Shdr& names = sections[sections[s].sh_link];
        const QByteArray strings = ReadAt(file, names.sh_offset, names.sh_size);
        const auto* symbol = reinterpret_cast<const Elf64_Sym*>(symbols.constData());
        const qsizetype count = symbols.size() / qsizetype(sizeof(Elf64_Sym));
        for (qsizetype i = 0; i < count; ++i, ++symbol) {
            // Only functions defined in this library have an address here; imported ones are
            // skipped. The name offset must lie inside the string table before it is used.
            if (ELF64_ST_TYPE(symbol->st_info) != STT_FUNC || symbol->st_shndx == SHN_UNDEF ||
                symbol->st_value == 0 || symbol->st_name >= quint64(strings.size()))
                continue;
            const char* name = strings.constData() + symbol->st_name;
            // The cheap substring test goes first because demangling every symbol of a large
            // library is slow. It only narrows the choice; the full demangled signature decides.
            if (!std::strstr(name, mangledPart.constData()) || Demangled(name) != signature)
                continue;
            return reinterpret_cast<void*>(m_base + symbol->st_value);
        }
    }
    m_error = m_path + QStringLiteral(" holds no function ") + signature +
              QStringLiteral(" in its symbol table (a library built without it cannot be reached)");
    return nullptr;
}

} // namespace korvo::road
