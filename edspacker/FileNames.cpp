/*
 * Derives file names by string work alone, without touching the disk. One group of functions adds
 * or strips suffixes on command-line names; the other reduces a stored member name to its last
 * component, which is then judged before a file is created from it.
 */
#include "FileNames.h"

#include <cctype>

namespace edspacker {

namespace {

constexpr char kGzSuffix[] = ".gz";
// Less the terminating NUL, so 3.
constexpr std::size_t kGzSuffixLength = sizeof(kGzSuffix) - 1;
constexpr char kCHeaderSuffix[] = "_gz.h";

bool isSeparator(char c)
{
    return c == '/' || c == '\\';
}

} // namespace

bool hasGzSuffix(const std::string& name)
{
    return name.size() > kGzSuffixLength &&
           name.compare(name.size() - kGzSuffixLength, kGzSuffixLength, kGzSuffix) == 0;
}

std::string archiveNameFor(const std::string& name)
{
    // "abcd" becomes "abcd.gz", but "abc" is kept as it is.
    if (name.size() <= kGzSuffixLength || hasGzSuffix(name))
        return name;
    return name + kGzSuffix;
}

DecompressNames decompressNamesFor(const std::string& name)
{
    if (hasGzSuffix(name))
        return {name, name.substr(0, name.size() - kGzSuffixLength)};
    return {name + kGzSuffix, name};
}

std::string cHeaderNameFor(const std::string& archiveName)
{
    // "a.gz.gz" gives "a_gz.h"; with no ".gz" find() returns npos and the whole name is kept.
    return archiveName.substr(0, archiveName.find(kGzSuffix)) + kCHeaderSuffix;
}

std::string finalComponent(const std::string& storedName)
{
    std::size_t start = 0;
    // "C:dev.eds" gives "dev.eds". The cast is needed because isalpha() is undefined for negative
    // values.
    if (storedName.size() >= 2 && storedName[1] == ':' &&
        std::isalpha(static_cast<unsigned char>(storedName[0])))
        start = 2;
    for (std::size_t i = start; i < storedName.size(); ++i) {
        // A trailing separator leaves an empty result, which checkFileName() reports as Empty.
        if (isSeparator(storedName[i]))
            start = i + 1;
    }
    return storedName.substr(start);
}

FileNameCheck checkFileName(const std::string& component)
{
    if (component.empty())
        return FileNameCheck::Empty;
    if (component == "." || component == "..")
        return FileNameCheck::NotAFile;
    if (component.size() > kMaxFileNameLength)
        return FileNameCheck::TooLong;
    return FileNameCheck::Accepted;
}

} // namespace edspacker
