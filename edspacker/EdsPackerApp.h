#pragma once
// The compressor's program: reads the command line, then packs the named files
// into one archive (and its C header with "-c") or unpacks each named archive
// member by member, printing its messages and returning the exit code.

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace korvo::files {
class AtomicFile;
}

namespace edspacker {

using korvo::files::AtomicFile;
struct GzMemberHeader;
class GzMemberWriter;
struct EdsPackerOptions;

inline constexpr int kExitSuccess = 0;
inline constexpr int kExitFailure = 1;

class EdsPackerApp
{
public:
    EdsPackerApp(std::FILE* standardOutput, std::FILE* standardError);

    // arguments[0] is the program name, as main() receives it.
    int run(const std::vector<std::string>& arguments);

private:
    void printUsage();
    bool namesWithinBounds(const std::vector<std::string>& fileNames);

    int compress(const EdsPackerOptions& options);
    bool compressSource(const std::string& source, const EdsPackerOptions& options, AtomicFile& archive,
                        std::unique_ptr<GzMemberWriter>& writer);
    int writeCHeader(const std::string& archiveName);

    int decompress(const std::string& name);
    // The output name a member's stored name gives, or empty (with the refusal
    // printed) when it must not be created.
    std::string outputNameFor(const GzMemberHeader& header, const std::string& input, std::FILE* inputFile,
                              const std::string& fallback);
    // Starts the temporary file of an output; nullptr, with the system's
    // reason for nameInError printed, when it cannot be created.
    std::FILE* openOutput(std::unique_ptr<AtomicFile>& output, const std::string& outputName,
                          const std::string& nameInError);
    // Puts a finished output in its target's place, printing why it failed.
    bool commitOutput(AtomicFile& output);
    bool refuseIfArchive(const std::string& outputName, const std::string& input, std::FILE* inputFile);

    void reportSystemError(const std::string& name, int error);
    void reportError(const std::string& text);

    std::FILE* m_out;
    std::FILE* m_err;
    std::string m_programName;
};

} // namespace edspacker
