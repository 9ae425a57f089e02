// A full channel through the configuration output: 128 devices with one
// connection each and 128 class 1 target tags; each save (config.xml
// written, converted and EipConfData.BIN stored) is timed beside writing
// the same config.xml text alone.
#include "ConfXmlScene.h"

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

void AddDevice(CAppParamGroup* root, int index)
{
    CAppParamGroup* device =
        AddGroup(root, QStringLiteral("DEVICE_%1").arg(index), QStringLiteral("EQUIPMENT_PROFILE_EIP"));
    SetNumber(device, QStringLiteral("NEXILANE NUMBER"), quint32(index + 1));
    SetNumber(device, QStringLiteral("EQUIPMENT STATE"), 1);
    SetText(device, QStringLiteral("NET_IPADDR"),
            QStringLiteral("192.168.%1.%2").arg(index / 200).arg(index % 200 + 1));
    CAppParamGroup* connection =
        AddGroup(AddGroup(device, QStringLiteral("DISPLAYGRP_CONN")), QStringLiteral("DISPLAY_CONN_1"));
    SetNumber(connection, QStringLiteral("GEN_CONN_ID"), quint32(index + 1));
    SetNumber(connection, QStringLiteral("GEN_INPUT_SIZE"), 8);
    SetNumber(connection, QStringLiteral("GEN_OUTPUT_SIZE"), 8);
}

double Milliseconds(const QElapsedTimer& timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    ConfXmlScene scene;
    for (int i = 0; i < kDevices; ++i)
        AddDevice(scene.root(), i);
    for (int i = 0; i < kTargets; ++i)
        scene.addTagTarget(QStringLiteral("TAG_%1").arg(i), quint32(kDevices + i + 1), quint32(i + 1),
                           QStringLiteral("Tag_%1").arg(i), 4);
    double save = 0, alone = 0;
    qsizetype documentSize = 0, binarySize = 0;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        CWriteXML writer;
        writer.SetRoot(scene.root());
        if (writer.WriteXML() != 1) {
            std::fprintf(stderr, "configoutput: the save failed: %s\n",
                         qPrintable(scene.links.sink.messages.join(u'\n')));
            return 1;
        }
        save += Milliseconds(timer);
        const QByteArray bytes = scene.read(QStringLiteral("config.xml"));
        documentSize = bytes.size();
        binarySize = scene.read(QStringLiteral("EipConfData.BIN")).size();
        timer.restart();
        QSaveFile file(scene.file(QStringLiteral("alone.xml")));
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
            return 1;
        alone += Milliseconds(timer);
    }
    std::printf("configoutput: %d devices, %d tags; config.xml %lld bytes, EipConfData.BIN %lld bytes\n",
                kDevices, kTargets, static_cast<long long>(documentSize), static_cast<long long>(binarySize));
    std::printf("configoutput: save through WriteXML   %8.2f ms per save (%d rounds; limit 1000 ms)\n",
                save / rounds, rounds);
    std::printf("configoutput: config.xml text alone   %8.2f ms per save (floor)\n", alone / rounds);
    return save / rounds < 1000.0 ? 0 : 1;
}
