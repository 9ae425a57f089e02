// A full channel through the configuration output: 128 devices analysed
// from an EDS file with one configured connection each (path, key and
// configuration data) and 128 class 1 target tags; each save (the devices'
// EDS data loaded and stored away again, config.xml written, converted and
// EipConfData.BIN stored) is timed beside writing the same config.xml text
// alone.
#include "DeviceChannelScene.h"

#include "CWriteXML.h"

#include "CAppParamGroup.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSaveFile>

#include <cstdio>

namespace {

using namespace korvo::test;

constexpr int kDevices = 128;
constexpr int kTargets = 128;

const QString kDeviceFile = QStringLiteral("0001000C00220203.eds");

// Returns false as soon as the device or its connection cannot be made, which ends the run, since
// a smaller channel would make the timing meaningless.
bool AddDevice(DeviceChannelScene& scene, int index)
{
    const QByteArray address = QByteArray("\xC0\xA8") + char(index / 200) + char(index % 200 + 1);
    CAppParamGroup* device =
        scene.addDevice(QStringLiteral("DEVICE_%1").arg(index), kDeviceFile, quint32(index + 1), address);
    // A connection with an electronic key and a configuration block.
    if (!device || !scene.configure(device, QStringLiteral("Connection8")))
        return false;
    scene.store(device);
    return true;
}

// A file that cannot be opened reads as empty, so it would show up as 0 bytes in the printed
// sizes.
QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

double Milliseconds(const QElapsedTimer& timer)
{
    // Taken from nanoseconds because elapsed() counts whole milliseconds, too coarse for the short
    // write of the text alone.
    return double(timer.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    // At least one round, so the divisions by rounds below never meet zero; text that is no number
    // makes atoi return 0 and runs one round.
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    DeviceChannelScene scene;
    if (!scene.opened() || !scene.linkEds(ConfXmlFixture(kDeviceFile.toStdString()))) {
        std::fprintf(stderr, "configoutput: the channel or the device library did not open\n");
        return 1;
    }
    for (int i = 0; i < kDevices; ++i) {
        if (!AddDevice(scene, i)) {
            std::fprintf(stderr, "configoutput: device %d was not made: %s\n", i,
                         qPrintable(scene.messages(0).join(u'\n')));
            return 1;
        }
    }
    // The first number continues after the devices' 1 to 128, giving the tags 129 to 256, while
    // the second counts from 1 again.
    for (int i = 0; i < kTargets; ++i)
        AddTagTarget(scene.root(), QStringLiteral("TAG_%1").arg(i), quint32(kDevices + i + 1), quint32(i + 1),
                     QStringLiteral("Tag_%1").arg(i), 4);
    scene.clearOutput();
    const QString folder = scene.model.library.link.configFolder();
    double save = 0, alone = 0;
    qsizetype documentSize = 0, binarySize = 0;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        // Built inside the timed span, so its construction counts as part of the save.
        CWriteXML writer;
        if (writer.WriteXML() != 1) {
            std::fprintf(stderr, "configoutput: the save failed: %s\n",
                         qPrintable(scene.messages(0).join(u'\n')));
            return 1;
        }
        save += Milliseconds(timer);
        // Read back only after the save's time was taken, so the reads fall into neither
        // measurement.
        const QByteArray bytes = ReadAll(folder + QStringLiteral("config.xml"));
        documentSize = bytes.size();
        binarySize = ReadAll(folder + QStringLiteral("EipConfData.BIN")).size();
        timer.restart();
        // QSaveFile writes a temporary file and renames it on commit, so the floor includes that
        // step as well as the bytes.
        QSaveFile file(folder + QStringLiteral("alone.xml"));
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
            return 1;
        alone += Milliseconds(timer);
    }
    std::printf("configoutput: %d devices, %d tags; config.xml %lld bytes, EipConfData.BIN %lld bytes\n",
                kDevices, kTargets, static_cast<long long>(documentSize), static_cast<long long>(binarySize));
    std::printf("configoutput: save through WriteXML   %8.2f ms per save (%d rounds; limit 1000 ms)\n",
                save / rounds, rounds);
    std::printf("configoutput: config.xml text alone   %8.2f ms per save (floor)\n", alone / rounds);
    // The mean decides the exit code: five rounds of 4000 ms together give 800 ms and pass, while
    // a mean of exactly 1000 ms fails.
    return save / rounds < 1000.0 ? 0 : 1;
}
