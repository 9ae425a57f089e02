#include "RoadChannel.h"

#include "TestSupport.h"

#include <QJsonDocument>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

namespace korvo::road {

QList<ChannelDevice> RoadChannelDevices()
{
    // Shared EDS files that analyse without a warning; the second names
    // parameters in its connection paths.
    return {{"netx90.eds", "011B000C01290101.eds", 283, 297},
            {"EIS_V5_SIMPLE_CONFIG_DEMO.EDS", "011B000C03020101.eds", 283, 770}};
}

bool PutDevicesIntoChannel(QList<ChannelDevice>& devices, QString& failure)
{
    QStringList files;
    for (const ChannelDevice& device : devices)
        files.append(QString::fromStdString((korvo::test::sharedEdsDir() / device.file).string()));
    QProcess fixture;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    fixture.setProcessEnvironment(environment);
    fixture.start(QStringLiteral(KORVO_BIN_DIR "/RoadChannelFixture"), files);
    const bool ran = fixture.waitForFinished(120000);
    failure = QString::fromLocal8Bit(fixture.readAllStandardError());
    if (!ran || fixture.exitStatus() != QProcess::NormalExit || fixture.exitCode() != 0)
        return false;
    const QStringList lines =
        QString::fromUtf8(fixture.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    if (lines.size() != devices.size()) {
        failure += QStringLiteral("the fixture printed %1 devices").arg(lines.size());
        return false;
    }
    for (const QString& line : lines) {
        const QStringList fields = line.split(u'\t');
        ChannelDevice* device = nullptr;
        for (ChannelDevice& candidate : devices)
            device = fields.size() == 4 && fields.at(0) == QLatin1String(candidate.libraryFile) ? &candidate
                                                                                                : device;
        if (!device) {
            failure += QStringLiteral("unexpected line of the fixture: ") + line;
            return false;
        }
        device->number = fields.at(1);
        device->name = fields.at(2);
        device->connections = fields.at(3).toInt();
    }
    return true;
}

QJsonObject ReadConfData(const QString& file, QString& failure)
{
    QProcess reader;
    reader.start(QStringLiteral("python3"),
                 {QStringLiteral("-B"),
                  QStringLiteral(KORVO_SOURCE_DIR "/platform/tests/confwriter/read_confdata.py"), file});
    if (!reader.waitForFinished(60000) || reader.exitCode() != 0) {
        failure = QString::fromUtf8(reader.readAllStandardError());
        return {};
    }
    return QJsonDocument::fromJson(reader.readAllStandardOutput()).object();
}

} // namespace korvo::road
