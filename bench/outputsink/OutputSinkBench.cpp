// 2000 messages, one per installed EDS file, sent through the console's sink
// into an offscreen output view and KORVO.log, beside 2000 plain
// open-append-close writes of the same bytes; prints lines per second of each.

#include "CConfigEdit.h"
#include "COutputInfo.h"
#include "OutputInfoHost.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kLines = 2000;

// Gives the sink its folder and keeps the run unattended: a message box becomes a line on stderr,
// answered with 1 at once.
class BenchHost : public COutputInfoHost
{
public:
    explicit BenchHost(QString folder) : m_folder(std::move(folder)) {}
    QString GetConfigDir() const override { return m_folder; }
    bool IsTraceEnabled() const override { return false; }
    int ShowMessageBox(const QString& text, unsigned) override
    {
        std::fprintf(stderr, "box: %s\n", qPrintable(text));
        return 1;
    }

private:
    QString m_folder;
};

// Padding to four digits, 7 becoming 0007, keeps all 2000 messages equally long.
QString message(int i)
{
    return QStringLiteral("EDS file device_%1.eds installed in the device library")
        .arg(i, 4, 10, QLatin1Char('0'));
}

// 2000 lines in 500,000,000 ns give 4000 a second; a zero time gives 0 instead of a division by
// zero.
double perSecond(qint64 nanoseconds)
{
    return nanoseconds > 0 ? kLines * 1e9 / static_cast<double>(nanoseconds) : 0.0;
}

} // namespace

int main(int argc, char** argv)
{
    // Has to precede QApplication, which picks its platform when constructed. A platform already
    // chosen in the environment is kept.
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication application(argc, argv);
    QTemporaryDir folder;
    if (!folder.isValid())
        return 1;
    BenchHost host(folder.path());
    COutputInfo sink;
    sink.SetHost(&host);
    sink.OpenLog();
    CConfigEdit view(sink);
    view.resize(1000, 300);
    view.show();
    // Handles the events of showing the view now, so that they do not fall into the timed loop.
    QApplication::processEvents();

    QFile log(folder.filePath(QStringLiteral("KORVO.log")));
    // Whatever the log holds after opening is subtracted, leaving only the bytes of the timed
    // messages.
    qint64 before = log.size();
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < kLines; ++i)
        sink.AddMessage(message(i), 2);
    qint64 sinkNs = timer.nsecsElapsed();
    qint64 written = log.size() - before;

    // The same bytes, each line opened, appended and closed on its own.
    QByteArray line(static_cast<qsizetype>(written / kLines), 'x');
    QString plainPath = folder.filePath(QStringLiteral("plain.log"));
    timer.restart();
    for (int i = 0; i < kLines; ++i) {
        QFile plain(plainPath);
        // A failed open or a short write ends the run, since the comparison would no longer cover
        // the same bytes.
        if (!plain.open(QIODevice::WriteOnly | QIODevice::Append) || plain.write(line) != line.size())
            return 1;
    }
    qint64 plainNs = timer.nsecsElapsed();

    std::printf("sink:  %d lines in %.1f ms, %.0f lines/s (view %d rows, log +%lld bytes)\n", kLines,
                static_cast<double>(sinkNs) / 1e6, perSecond(sinkNs), view.GetRowCount(),
                static_cast<long long>(written));
    std::printf("plain: %d lines in %.1f ms, %.0f lines/s (open-append-close)\n", kLines,
                static_cast<double>(plainNs) / 1e6, perSecond(plainNs));
    sink.SetHost(nullptr);
    return 0;
}
