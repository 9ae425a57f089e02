/*
 * Runs helper programs as separate processes and turns what they print into the road's structures.
 * The fixture calls judge success by the exit code, and two of them also by the shape of the
 * output; they replace the failure text with the fixture's error output even when they succeed.
 * Device entries start with only their EDS data, and the fixture's lines fill in the rest. The
 * number and key that come back from an edit are what a later read passes to the fixture to find
 * the same parameter.
 */
#include "RoadChannel.h"

#include "RoadFileChecks.h"

#include "TestSupport.h"

#include <QJsonDocument>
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
    // The fixture opens no window; it shares the test's offscreen platform.
    const ProgramRun fixture = RunProgram(QStringLiteral(KORVO_BIN_DIR "/RoadChannelFixture"), files);
    failure = QString::fromLocal8Bit(fixture.err);
    if (fixture.code != 0)
        return false;
    // Empty lines are dropped, which removes the one after the last newline. The fields below are
    // split without that option, so an empty name still counts as a field.
    const QStringList lines = QString::fromUtf8(fixture.out).split(u'\n', Qt::SkipEmptyParts);
    if (lines.size() != devices.size()) {
        failure += QStringLiteral("the fixture printed %1 devices").arg(lines.size());
        return false;
    }
    for (const QString& line : lines) {
        const QStringList fields = line.split(u'\t');
        ChannelDevice* device = nullptr;
        // Lines are matched by library file name, not by position, because the fixture prints the
        // devices sorted by that name and not in the order of its arguments. A line without
        // exactly four fields matches no device.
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

bool EditDeviceParam(EditedParam& edited, QString& failure)
{
    const ProgramRun fixture =
        RunProgram(QStringLiteral(KORVO_BIN_DIR "/RoadChannelFixture"), {QStringLiteral("--edit-param")});
    failure = QString::fromLocal8Bit(fixture.err);
    // Trimming takes off the final newline, which would otherwise end up in the last field, the
    // typed value.
    const QStringList fields = QString::fromUtf8(fixture.out).trimmed().split(u'\t');
    if (fixture.code != 0 || fields.size() != 6) {
        failure += QStringLiteral("the fixture printed: ") + QString::fromUtf8(fixture.out);
        return false;
    }
    edited = {fields.at(0), fields.at(1), fields.at(2), fields.at(3), fields.at(4), fields.at(5)};
    return true;
}

bool ReadDeviceParam(const EditedParam& edited, QString& value, QString& failure)
{
    const ProgramRun fixture = RunProgram(QStringLiteral(KORVO_BIN_DIR "/RoadChannelFixture"),
                                          {QStringLiteral("--read-param"), edited.number, edited.key});
    failure = QString::fromLocal8Bit(fixture.err);
    // The value is filled in even when the fixture fails, so callers must look at the result
    // first.
    value = QString::fromUtf8(fixture.out).trimmed();
    return fixture.code == 0;
}

QJsonObject ReadConfData(const QString& file, QString& failure)
{
    // Here failure is written only when the reader exits with an error; after a success it keeps
    // its earlier text.
    const ProgramRun read = RunReader("platform/tests/confwriter/read_confdata.py", {file});
    if (read.code != 0) {
        failure = QString::fromUtf8(read.err);
        return {};
    }
    return QJsonDocument::fromJson(read.out).object();
}

} // namespace korvo::road
