// Replays fuzz inputs without libFuzzer: every file named on the command
// line, and every file of every folder named, goes through the target once.
// Exit code 77 (skipped) when no input exists.

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdint>
#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

int ReplayFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(path));
        return 0;
    }
    const QByteArray bytes = file.readAll();
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.constData()),
                           static_cast<size_t>(bytes.size()));
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    int replayed = 0;
    for (int i = 1; i < argc; ++i) {
        const QString argument = QString::fromLocal8Bit(argv[i]);
        const QFileInfo info(argument);
        if (info.isDir()) {
            const QDir folder(argument);
            for (const QFileInfo& entry : folder.entryInfoList(QDir::Files, QDir::Name))
                replayed += ReplayFile(entry.filePath());
        } else if (info.isFile()) {
            replayed += ReplayFile(argument);
        }
    }
    if (replayed == 0) {
        std::printf("no fuzz inputs found; skipping\n");
        return 77;
    }
    std::printf("%d inputs replayed\n", replayed);
    return 0;
}
