/*
 * Draws the progress dialog's spinner as a GIF in memory and shows it above the status, the bar
 * and Cancel. MakeClip builds the byte stream once, from framePixels for the picture and
 * lzwLiterals for the coding; the constructor wraps those bytes in a buffer that a QMovie reads
 * for as long as the window lives. Percentage and status are not kept here: Refresh pulls them
 * from the dialog, so whoever changes the dialog must call it. Cancel goes the other way, through
 * reject into the dialog.
 */
#include "CAppDlgProgressWindow.h"

#include "CAppDlgProgress.h"
#include "CAppTools.h"

#include "wire/ByteWriter.h"

#include <QGridLayout>
#include <QLabel>
#include <QMovie>
#include <QProgressBar>
#include <QPushButton>

#include <array>
#include <cmath>

namespace {

constexpr unsigned kBarId = 13562;
constexpr unsigned kPercentId = 13563;
constexpr unsigned kStatusId = 13564;
constexpr unsigned kAnimationId = 13565;
constexpr unsigned kCancelText = 13502;

constexpr int kClipSide = 32;
constexpr int kClipFrames = 8;
// Eight frames of 10 make one turn of the spinner last 0.8 seconds.
constexpr int kFrameDelay = 10; // hundredths of a second

// GIF stores its words low byte first: 32 goes in as 20 00.
void putWord(QByteArray& out, int value)
{
    char word[2];
    korvo::wire::ByteWriter(word, sizeof word).u16le(static_cast<quint16>(value));
    out.append(word, sizeof word);
}

// A frame: eight spokes round the centre, the spoke of the frame dark.
QByteArray framePixels(int frame)
{
    QByteArray pixels(kClipSide * kClipSide, '\0');
    // 15.5, between two pixels, so that the picture is symmetric on an even side of 32.
    const double centre = (kClipSide - 1) / 2.0;
    for (int y = 0; y < kClipSide; ++y) {
        for (int x = 0; x < kClipSide; ++x) {
            const double dx = x - centre;
            const double dy = y - centre;
            const double radius = std::sqrt(dx * dx + dy * dy);
            if (radius < 6 || radius > 15)
                continue;
            // The angle counted in spokes. atan2 gives -4 to 4 here, and adding 8 keeps the value
            // positive, so that the remainder below is a valid spoke. Pixel (26, 15) has dx 10.5
            // and dy -0.5, giving about 7.94, which rounds to 8 and so to spoke 0. As y grows
            // downwards, higher spokes follow clockwise.
            const double turn = std::atan2(dy, dx) / (2 * 3.14159265358979) * kClipFrames + kClipFrames;
            const int spoke = static_cast<int>(std::lround(turn)) % kClipFrames;
            // Only pixels within 0.18 of a spoke's middle line are painted, about 8 degrees to
            // either side; the gaps keep colour 0.
            if (std::abs(turn - std::round(turn)) < 0.18)
                pixels[y * kClipSide + x] = static_cast<char>(spoke == frame ? 2 : 1);
        }
    }
    return pixels;
}

// The pixels as LZW codes of 9 bits that never let the table grow past
// them: a clear code before every 250 literal codes.
QByteArray lzwLiterals(const QByteArray& pixels)
{
    constexpr int kClear = 256;
    constexpr int kEnd = 257;
    // A decoder adds a table entry for each code after the first that follows a clear. 250
    // literals add 249 entries from 258 on, ending at 506, below the 512 at which codes would
    // widen to 10 bits.
    constexpr int kRun = 250;
    QByteArray packed;
    quint32 bits = 0;
    int count = 0;
    // Packs codes lowest bit first. At most 7 bits are left over between calls, so 16 are held at
    // once. The opening clear code 256 gives the byte 00 and leaves one set bit, which becomes the
    // lowest bit of the next byte.
    const auto put = [&](int code) {
        bits |= static_cast<quint32>(code) << count;
        count += 9;
        while (count >= 8) {
            packed.append(static_cast<char>(bits & 0xFF));
            bits >>= 8;
            count -= 8;
        }
    };
    for (int i = 0; i < pixels.size(); ++i) {
        if (i % kRun == 0)
            put(kClear);
        put(static_cast<unsigned char>(pixels.at(i)));
    }
    put(kEnd);
    // The bits left after the end code go out in a last byte, padded with zeros.
    if (count > 0)
        packed.append(static_cast<char>(bits & 0xFF));
    return packed;
}

} // namespace

QByteArray CAppDlgProgressWindow::MakeClip()
{
    QByteArray gif("GIF89a");
    putWord(gif, kClipSide);
    putWord(gif, kClipSide);
    gif.append(static_cast<char>(0xF7)); // a global table of 256 colours
    gif.append('\0');
    gif.append('\0');
    const std::array<std::array<unsigned char, 3>, 3> colours{
        {{240, 240, 240}, {190, 200, 215}, {30, 80, 160}}};
    // The header promises 256 entries, so all must be written; those after the third repeat it,
    // and the pixels use only 0 to 2.
    for (int i = 0; i < 256; ++i) {
        const auto& colour = colours[static_cast<size_t>(qMin(i, 2))];
        for (unsigned char part : colour)
            gif.append(static_cast<char>(part));
    }
    // Loop for ever.
    gif.append(QByteArray::fromHex("21FF0B"));
    gif.append("NETSCAPE2.0");
    gif.append(QByteArray::fromHex("0301000000"));
    for (int frame = 0; frame < kClipFrames; ++frame) {
        gif.append(QByteArray::fromHex("21F904"));
        gif.append('\x04');
        putWord(gif, kFrameDelay);
        gif.append('\0');
        gif.append('\0');
        gif.append(',');
        putWord(gif, 0);
        putWord(gif, 0);
        putWord(gif, kClipSide);
        putWord(gif, kClipSide);
        gif.append('\0');
        // The code size of 8 bits makes the reader start with 9-bit codes, clear at 256 and end at
        // 257, so it must agree with lzwLiterals.
        gif.append('\x08');
        const QByteArray codes = lzwLiterals(framePixels(frame));
        // Data goes in blocks of at most 255 bytes, each led by its length, since the length is
        // one byte. A frame has 1024 pixels, 5 clears and 1 end: 1030 codes, or 1159 bytes, in
        // four full blocks and one of 139. A zero length closes the list.
        for (int at = 0; at < codes.size(); at += 255) {
            const QByteArray block = codes.mid(at, 255);
            gif.append(static_cast<char>(block.size()));
            gif.append(block);
        }
        gif.append('\0');
    }
    gif.append(';');
    return gif;
}

CAppDlgProgressWindow::CAppDlgProgressWindow(CAppDlgProgress& dialog, QWidget* owner)
    : QDialog(owner), m_Dialog(dialog), m_Clip(MakeClip())
{
    setObjectName(QString::number(kDialog));
    setWindowTitle(dialog.GetTitle());
    auto* layout = new QGridLayout(this);
    m_pAnimation = new QLabel(this);
    m_pAnimation->setObjectName(QString::number(kAnimationId));
    m_pAnimation->setAlignment(Qt::AlignCenter);
    m_pStatus = new QLabel(this);
    m_pStatus->setObjectName(QString::number(kStatusId));
    m_pStatus->setAlignment(Qt::AlignCenter);
    m_pBar = new QProgressBar(this);
    m_pBar->setObjectName(QString::number(kBarId));
    m_pBar->setRange(0, 100);
    m_pBar->setTextVisible(false);
    m_pPercent = new QLabel(this);
    m_pPercent->setObjectName(QString::number(kPercentId));
    auto* cancel = new QPushButton(CAppTools::LoadStringW(kCancelText), this);
    cancel->setObjectName(QStringLiteral("2"));
    connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
    layout->addWidget(m_pAnimation, 0, 0, 1, 2);
    layout->addWidget(m_pStatus, 1, 0, 1, 2);
    layout->addWidget(m_pBar, 2, 0);
    layout->addWidget(m_pPercent, 2, 1);
    layout->addWidget(cancel, 3, 0, 1, 2);
    m_ClipDevice.setBuffer(&m_Clip);
    m_pMovie = new QMovie(&m_ClipDevice, QByteArray("gif"), this);
    m_pAnimation->setMovie(m_pMovie);
    m_pMovie->start();
    // Comes last because it writes into the labels and the bar made above.
    Refresh();
}

// The animation goes before the buffer it reads.
CAppDlgProgressWindow::~CAppDlgProgressWindow()
{
    m_pAnimation->setMovie(nullptr);
    // As a child of the window the movie would otherwise be deleted by the base class, after
    // m_ClipDevice and m_Clip are already gone.
    delete m_pMovie;
}

void CAppDlgProgressWindow::Refresh()
{
    const unsigned percent = m_Dialog.GetPercent();
    m_pPercent->setText(QString::asprintf("%d%%", static_cast<int>(percent)));
    // QProgressBar ignores a value outside its range of 0 to 100, while the label shows the number
    // as given.
    m_pBar->setValue(static_cast<int>(percent));
    m_pStatus->setText(m_Dialog.GetStatus());
}

// QDialog::reject is deliberately not called, as it would hide the window. Qt sends Esc and the
// close box here too, so they also only cancel.
void CAppDlgProgressWindow::reject()
{
    m_Dialog.Cancel();
}
