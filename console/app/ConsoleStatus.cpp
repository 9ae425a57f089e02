// Words and colours of the status panes.

#include "ConsoleStatus.h"

#include "CMainFrame.h"
#include "ConsoleStrings.h"

namespace {

// Turns the three numbers of a status report into label, word and colour for the status panes.
// ComputeConsoleStatus builds one pane from each number without touching the frame, and
// UpdateConsoleStatus passes the result on to the main frame. Words come from the string table by
// id, some of them by adding the reported value to a base id, so those strings must keep
// consecutive ids.
constexpr unsigned kConfigurationLabel = 7011;
constexpr unsigned kReadWrite = 7012;
constexpr unsigned kTargetLabel = 7033;
constexpr unsigned kModeLabel = 7049;
constexpr unsigned kModeWords = 33412;
constexpr unsigned kUnknown = 33450;

const QColor kYellow(255, 255, 0);

ConsolePaneStatus Pane(unsigned label, const QString& blanks, unsigned word, const QColor& color)
{
    const QString text = ConsoleString(word);
    return {ConsoleString(label) + blanks + text, text, color};
}

ConsolePaneStatus ModePane(quint32 mode)
{
    // One colour per mode 1 to 4; an invalid QColor leaves the pane its default.
    const QColor colors[] = {QColor(), kYellow, QColor(), QColor(0, 192, 0)};
    // Mode 0 or 5 would index outside colors, so such values show the label alone.
    if (mode < 1 || mode > 4)
        return {ConsoleString(kModeLabel) + QStringLiteral("  "), QString(), QColor()};
    // Mode 2 gives string 33414 and colors[1], yellow.
    return Pane(kModeLabel, QStringLiteral("  "), kModeWords + mode, colors[mode - 1]);
}

ConsolePaneStatus TargetPane(quint32 state)
{
    struct Row
    {
        unsigned word;
        QColor color;
    };
    // True only when bit 15 is set and no higher bit is: 0x8003 counts as running, 0x18003 does
    // not.
    const bool running = (state >> 15) == 1;
    Row row{kUnknown, QColor()};
    // Only the low byte selects the row, so 0x8003 and 0x0003 both reach case 3 and differ there
    // by running.
    switch (state & 0xFF) {
    case 1:
        row = {33455, kYellow};
        break;
    case 2:
        row = {33451, kYellow};
        break;
    case 3:
        row = running ? Row{33453, QColor(0, 255, 0)} : Row{33452, QColor(0, 130, 0)};
        break;
    case 4:
        row = {33454, QColor(255, 0, 50)};
        break;
    default:
        break;
    }
    return Pane(kTargetLabel, QStringLiteral("   "), row.word, row.color);
}

ConsolePaneStatus ConfigurationPane(quint32 diagnostic)
{
    if (diagnostic > 1)
        return {ConsoleString(kConfigurationLabel) + QStringLiteral("  "), QString(), QColor()};
    // The values 0 and 1 select the adjacent strings 7012 and 7013.
    return Pane(kConfigurationLabel, QStringLiteral("  "), kReadWrite + diagnostic,
                diagnostic == 0 ? QColor(0, 192, 0) : kYellow);
}

} // namespace

ConsoleStatus ComputeConsoleStatus(quint32 communicationMode, quint32 targetState, quint32 diagnostic)
{
    return {ConfigurationPane(diagnostic), ModePane(communicationMode), TargetPane(targetState)};
}

void UpdateConsoleStatus(quint32 communicationMode, quint32 targetState, quint32 diagnostic)
{
    if (CMainFrame* frame = CMainFrame::Instance())
        frame->ShowStatus(ComputeConsoleStatus(communicationMode, targetState, diagnostic), diagnostic);
}
