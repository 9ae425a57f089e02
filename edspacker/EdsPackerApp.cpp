/*
 * Runs the packer from its argument list to its exit code. Packing treats the first file name as
 * the archive and adds one member for each further name, then can read the committed archive back
 * to write it as C text. Unpacking takes each archive in turn and starts a new output file
 * whenever a member header carries a name. Outputs go through AtomicFile, so an early return on an
 * error leaves the current one uncommitted. Functions that fail print their own message, and their
 * callers just pass the failure on.
 */
#include "EdsPackerApp.h"

#include "CHeaderWriter.h"
#include "EdsPackerOptions.h"
#include "FileNames.h"
#include "GzFormat.h"
#include "GzMemberHeader.h"
#include "GzMemberReader.h"
#include "GzMemberWriter.h"

#include "files/AtomicFile.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace edspacker {

namespace {

// The deleter drops the result of fclose(), which is fine on error paths; where a failed close
// must be reported, closeFile() is used instead.
struct FileCloser
{
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using FilePointer = std::unique_ptr<std::FILE, FileCloser>;

// What one unpacked file may hold: an uploaded EDS file goes through the
// unpacking, and a small archive can expand without end. The largest real
// EDS file is about 0.5 MB; the library's insertion takes up to 64 MiB.
constexpr std::uint64_t kMaximumOutputBytes = std::uint64_t{64} << 20;

constexpr char kUsageText[] = "\n"
                              "   Usage: minigzip [-c] [-d] zipfile [srcfile1, srcfile2, ...]\n"
                              "      -c: generate a C header file for the resulting binary file\n"
                              "      -d: Decompression\n"
                              " zipfile: the resulting file;\n"
                              "srcfile?: the file(s) to be compressed;\n";

// How much of a refused over-long name is echoed in the message.
constexpr std::size_t kEchoedNameLength = 60;

// Closes a file held by a FilePointer, reporting whether the close worked.
bool closeFile(FilePointer& file)
{
    // release() comes first so that the pointer's destructor can't close the stream a second time.
    // The file must not be null.
    return std::fclose(file.release()) == 0;
}

std::string echoed(const std::string& name)
{
    // A name of 60 characters is printed whole; one of 61 shows its first 60 and three dots.
    if (name.size() <= kEchoedNameLength)
        return name;
    return name.substr(0, kEchoedNameLength) + "...";
}

} // namespace

EdsPackerApp::EdsPackerApp(std::FILE* standardOutput, std::FILE* standardError)
    : m_out(standardOutput), m_err(standardError)
{
}

int EdsPackerApp::run(const std::vector<std::string>& arguments)
{
    std::fprintf(m_err, "%s\n", kEncodingComment);
    m_programName = arguments.empty() ? std::string("EdsPacker") : arguments.front();
    std::vector<std::string> rest;
    if (!arguments.empty())
        rest.assign(arguments.begin() + 1, arguments.end());
    EdsPackerOptions options = parseOptions(rest);

    // Packing needs an archive and at least one source, so a single name without "-d" only prints
    // the usage. With "-d" one name is enough. Both usage cases end with the success code.
    if (options.fileNames.empty() || (options.fileNames.size() == 1 && !options.decompress)) {
        printUsage();
        return kExitSuccess;
    }
    // Checked for the whole list before the first file is opened, so one over-long name stops the
    // run with nothing written.
    if (!namesWithinBounds(options.fileNames))
        return kExitFailure;
    if (options.decompress) {
        for (const std::string& name : options.fileNames) {
            // The first archive that fails ends the run; outputs already committed from earlier
            // ones stay.
            if (decompress(name) != kExitSuccess)
                return kExitFailure;
        }
        return kExitSuccess;
    }
    return compress(options);
}

void EdsPackerApp::printUsage()
{
    std::fputs(kUsageText, m_err);
}

bool EdsPackerApp::namesWithinBounds(const std::vector<std::string>& fileNames)
{
    for (const std::string& name : fileNames) {
        if (name.size() > kMaxCommandLineNameLength) {
            std::fprintf(m_err,
                         "%s: file name refused: it has %zu characters, at most %zu are accepted (%s)\n",
                         m_programName.c_str(), name.size(), kMaxCommandLineNameLength, echoed(name).c_str());
            return false;
        }
    }
    return true;
}

// ---- compression -----------------------------------------------------------

int EdsPackerApp::compress(const EdsPackerOptions& options)
{
    const std::string archiveName = archiveNameFor(options.fileNames.front());
    AtomicFile archive(archiveName);
    // Declared after the archive, so on an early return the writer is destroyed first, while the
    // stream it was given is still open.
    std::unique_ptr<GzMemberWriter> writer;
    for (std::size_t i = 1; i < options.fileNames.size(); ++i) {
        if (!compressSource(options.fileNames[i], options, archive, writer))
            return kExitFailure;
    }
    // commit() closes the stream the writer was built on, so the writer has to go before it.
    writer.reset();
    if (!archive.commit()) {
        reportError("failed gzclose");
        return kExitFailure;
    }
    // The header is made by reopening the archive under its final name, so this can only follow
    // the commit.
    if (options.cHeader)
        return writeCHeader(archiveName);
    return kExitSuccess;
}

bool EdsPackerApp::compressSource(const std::string& source, const EdsPackerOptions& options,
                                  AtomicFile& archive, std::unique_ptr<GzMemberWriter>& writer)
{
    // Opened before the archive, so a missing first source fails before any temporary file exists.
    FilePointer input(std::fopen(source.c_str(), "rb"));
    if (!input) {
        reportSystemError(source, errno);
        return false;
    }
    // Only the first source gets here with no writer; later ones reuse it and add their members to
    // the same stream.
    if (!writer) {
        std::FILE* file = archive.open();
        if (file)
            writer = std::make_unique<GzMemberWriter>(file, archive.targetName(), options.level,
                                                      zlibStrategy(options.strategy));
    }
    // Covers both a writer that could not be created and a member that could not be started.
    if (!writer || !writer->begin(source)) {
        std::fprintf(m_err, "%s: can't gz_openWrite %s\n", m_programName.c_str(),
                     archive.targetName().c_str());
        return false;
    }
    std::fprintf(m_err, "Compressing %s to %s\n", source.c_str(), archive.targetName().c_str());

    std::vector<unsigned char> block(kBlockSize);
    for (;;) {
        // Cleared so that a read error which sets no errno is reported as EIO and not as some
        // older error.
        errno = 0;
        std::size_t got = std::fread(block.data(), 1, block.size(), input.get());
        if (got > 0 && !writer->write(block.data(), got)) {
            reportError(writer->errorText());
            return false;
        }
        // A short read means end of file or an error, and only ferror() tells which. The bytes it
        // did return have been written by now. A source of exactly two blocks takes a third read,
        // which returns 0 and ends the loop.
        if (got < block.size()) {
            if (std::ferror(input.get())) {
                reportSystemError("fread", errno ? errno : EIO);
                return false;
            }
            break;
        }
    }
    input.reset();
    if (!writer->finish()) {
        reportError("failed gzclose");
        return false;
    }
    return true;
}

int EdsPackerApp::writeCHeader(const std::string& archiveName)
{
    // The progress and open errors of this step go to standard output, unlike those of packing;
    // system errors further down still go to standard error.
    std::fprintf(m_out, "Compressed binary file name : %s\n", archiveName.c_str());
    FilePointer archive(std::fopen(archiveName.c_str(), "rb"));
    if (!archive) {
        std::fprintf(m_out, "SrcFile (%s) open error\n", archiveName.c_str());
        return kExitFailure;
    }
    const std::string headerName = cHeaderNameFor(archiveName);
    AtomicFile header(headerName);
    std::FILE* headerFile = header.open();
    if (!headerFile) {
        std::fprintf(m_out, "DestFile (%s) creation error\n", headerName.c_str());
        return kExitFailure;
    }
    std::fprintf(m_out, "C include file name : %s\n", headerName.c_str());

    CHeaderWriter writer;
    std::vector<unsigned char> block(kBlockSize);
    std::string text;
    for (;;) {
        errno = 0;
        std::size_t got = std::fread(block.data(), 1, block.size(), archive.get());
        if (got == 0 && std::ferror(archive.get())) {
            reportSystemError(archiveName, errno ? errno : EIO);
            return kExitFailure;
        }
        if (got == 0)
            break;
        text.clear();
        // The writer keeps its byte count from block to block, so commas and line breaks run on as
        // if the archive had come in one piece. The text buffer is only a carrier and is emptied
        // for each block.
        writer.append(block.data(), got, text);
        errno = 0;
        if (std::fwrite(text.data(), 1, text.size(), headerFile) != text.size()) {
            reportSystemError(headerName, errno ? errno : EIO);
            return kExitFailure;
        }
    }
    auto count = static_cast<unsigned long long>(writer.byteCount());
    // For an archive of just the bytes 0x1f and 0x8b the sum is 170, so this prints 65366
    // (0xff56).
    unsigned checksum = writer.checksum();
    std::fprintf(m_out, "Total number of char converted : %llu(0x%llx)\n", count, count);
    std::fprintf(m_out, "Checksum : %u(0x%x)\n", checksum, checksum);
    if (!header.commit()) {
        reportSystemError(headerName, errno);
        return kExitFailure;
    }
    return kExitSuccess;
}

// ---- decompression ---------------------------------------------------------

// Each output is written beside its target and renamed over it only once the
// members it holds ended with a matching CRC-32 and length: a damaged or cut
// archive leaves an older file of that name whole, and no partial one.
int EdsPackerApp::decompress(const std::string& name)
{
    const DecompressNames names = decompressNamesFor(name);
    FilePointer input(std::fopen(names.input.c_str(), "rb"));
    GzMemberReader reader(input.get(), names.input);
    // The reader is built even on a null stream; testing input first keeps open() from being
    // called then.
    if (!input || !reader.open()) {
        std::fprintf(m_err, "%s: can't gz_openRead %s\n", m_programName.c_str(), names.input.c_str());
        return kExitFailure;
    }
    // The first header has to be read before the output can be named, since a stored name takes
    // precedence over the one from the command line.
    std::string outputName = outputNameFor(reader.firstHeader(), names.input, input.get(), names.output);
    if (outputName.empty())
        return kExitFailure;
    std::unique_ptr<AtomicFile> output;
    std::FILE* outputFile = openOutput(output, outputName, name);
    if (!outputFile)
        return kExitFailure;
    std::fprintf(m_err, "Decompressing %s\n", names.input.c_str());
    std::fprintf(m_err, "Writing to %s\n", outputName.c_str());

    std::vector<unsigned char> block(kBlockSize);
    std::uint64_t outputBytes = 0;
    // At least one read, so that a failure found with the first header shows.
    do {
        std::size_t got = reader.read(block.data(), block.size());
        outputBytes += got;
        // Tested before the block is written. The count is per output file, so 67108864 bytes pass
        // and one more is refused. Outputs committed earlier from the same archive stay in place.
        if (outputBytes > kMaximumOutputBytes) {
            reportError(names.input + ": " + outputName +
                        " unpacks to more than 64 MiB, more than an EDS file holds; nothing written");
            return kExitFailure;
        }
        if (got > 0 && std::fwrite(block.data(), 1, got, outputFile) != got) {
            reportError("failed fwrite");
            return kExitFailure;
        }
        // Looked at after the write because a failing read may still return bytes; they land only
        // in the temporary file, which is not committed.
        if (reader.failed()) {
            reportError(reader.errorText());
            return kExitFailure;
        }
        const GzMemberHeader& next = reader.pendingHeader();
        // The bytes just read belong to the output still open, so they are written before the
        // switch. A member without a name carries on in the current file.
        if (next.carriesName()) {
            // The members before this header all ended whole.
            if (!commitOutput(*output))
                return kExitFailure;
            // No fallback here: a later member whose name holds only folders is refused, because
            // reusing the command line's name would overwrite the first output.
            outputName = outputNameFor(next, names.input, input.get(), std::string());
            if (outputName.empty())
                return kExitFailure;
            outputFile = openOutput(output, outputName, outputName);
            if (!outputFile)
                return kExitFailure;
            // The new output gets the full 64 MiB allowance.
            outputBytes = 0;
            std::fprintf(m_out, "Writing to %s\n", outputName.c_str());
        }
        reader.markHeaderUsed();
    } while (!reader.finished());
    // The last output has no following header to trigger its commit.
    if (!commitOutput(*output))
        return kExitFailure;
    // By now the outputs are in place, so a failed close changes only the message and the exit
    // code.
    if (!closeFile(input)) {
        reportError("failed gzclose");
        return kExitFailure;
    }
    return kExitSuccess;
}

std::FILE* EdsPackerApp::openOutput(std::unique_ptr<AtomicFile>& output, const std::string& outputName,
                                    const std::string& nameInError)
{
    // A file that could not be opened for writing is not replaced either.
    if (::access(outputName.c_str(), F_OK) == 0 && ::access(outputName.c_str(), W_OK) != 0) {
        // errno comes from the W_OK call, which runs last. The test is needed because a rename
        // asks for write permission on the folder only and would replace a read-only file.
        reportSystemError(nameInError, errno);
        return nullptr;
    }
    // Destroys the object of the previous output, which the caller has committed by then.
    output = std::make_unique<AtomicFile>(outputName);
    std::FILE* file = output->open();
    if (!file)
        reportSystemError(nameInError, errno);
    return file;
}

bool EdsPackerApp::commitOutput(AtomicFile& output)
{
    if (output.commit())
        return true;
    // Kept because printing the first message may change errno.
    int error = errno;
    reportError("failed fclose");
    reportSystemError(output.targetName(), error);
    return false;
}

std::string EdsPackerApp::outputNameFor(const GzMemberHeader& header, const std::string& input,
                                        std::FILE* inputFile, const std::string& fallback)
{
    // Stays in force when the header has no name or its name holds only folders. With fallback
    // "x", a stored "C:\eds\dev.eds" gives "dev.eds" and a stored "eds/" keeps "x".
    std::string outputName = fallback;
    if (header.carriesName()) {
        const std::string component =
            header.fullNameTooLong ? std::string() : finalComponent(header.fullName);
        // A name too long to be read whole is refused unexamined, since the end of it, which would
        // be the file name, is not known.
        FileNameCheck check = header.fullNameTooLong ? FileNameCheck::TooLong : checkFileName(component);
        // A first member whose name holds only folders keeps the name taken
        // from the command line.
        if (check == FileNameCheck::Empty && !fallback.empty())
            check = FileNameCheck::Accepted;
        else if (check == FileNameCheck::Accepted)
            outputName = component;
        if (check != FileNameCheck::Accepted) {
            const char* reason = check == FileNameCheck::Empty ? "it names no file"
                                 : check == FileNameCheck::NotAFile
                                     ? "it names a folder, not a file"
                                     : "it is longer than the system allows for a file name";
            std::fprintf(m_err, "%s: %s: member name \"%s\" refused: %s\n", m_programName.c_str(),
                         input.c_str(), echoed(header.name).c_str(), reason);
            return {};
        }
    }
    // Applies to the fallback as well as to a stored name.
    if (refuseIfArchive(outputName, input, inputFile))
        return {};
    return outputName;
}

bool EdsPackerApp::refuseIfArchive(const std::string& outputName, const std::string& input,
                                   std::FILE* inputFile)
{
    struct stat outputStatus
    {
    };
    struct stat inputStatus
    {
    };
    // An output that doesn't exist yet fails stat() and so can't be the archive.
    if (::stat(outputName.c_str(), &outputStatus) != 0 || ::fstat(::fileno(inputFile), &inputStatus) != 0)
        return false;
    // Device and inode together identify a file, so a hard link or symbolic link to the archive is
    // caught under any spelling of its path.
    if (outputStatus.st_dev != inputStatus.st_dev || outputStatus.st_ino != inputStatus.st_ino)
        return false;
    std::fprintf(m_err, "%s: %s: output %s refused: it is the archive being read\n", m_programName.c_str(),
                 input.c_str(), outputName.c_str());
    return true;
}

// ---- messages --------------------------------------------------------------

void EdsPackerApp::reportSystemError(const std::string& name, int error)
{
    // The error is a parameter because errno may have changed since the failure. The line starts
    // with the file's name, where reportError() puts the program's.
    std::fprintf(m_err, "%s: %s\n", name.c_str(), std::strerror(error));
}

void EdsPackerApp::reportError(const std::string& text)
{
    std::fprintf(m_err, "%s: %s\n", m_programName.c_str(), text.c_str());
}

} // namespace edspacker
