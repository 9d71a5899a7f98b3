// A translucent bitmap through the real clipboard, the memory files and a restart: it comes
// back with its alpha, as another program (xclip) reads it.
#include "RecordingUi.h"
#include "TestFiles.h"
#include "WaitFor.h"
#include "desktop/Desktop.h"

#include "core/AppState.h"
#include "core/SkipReport.h"
#include "memory/MemoryCommands.h"
#include "memory/MemoryFiles.h"
#include "memory/MemoryViewer.h"
#include "memory/PicturePane.h"
#include "memory/TextPane.h"
#include "platform/x11/X11ClipboardSource.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

namespace {
// 40 x 40, transparent, with a half-transparent square and an opaque bar.
QImage translucentPng()
{
    // ARGB32 holds colour and alpha unmultiplied, so red 255 at alpha 128 is stored exactly, with
    // no premultiplying to round it.
    QImage img(40, 40, QImage::Format_ARGB32);
    // A new QImage has uninitialised pixels; without this fill the area around the shapes would be
    // random.
    img.fill(qRgba(0, 0, 0, 0));
    for (int y = 10; y < 30; ++y)
        for (int x = 10; x < 30; ++x)
            img.setPixel(x, y, qRgba(255, 0, 0, 128));
    // Blue stays 255 while green climbs with the column, up to 39 * 6 = 234, so a shifted or
    // mirrored row shows up as a difference.
    for (int x = 0; x < 40; ++x)
        img.setPixel(x, 35, qRgba(0, x * 6, 255, 255));
    return img;
}

::testing::AssertionResult samePixels(const QImage& got, const QImage& want)
{
    // One common format makes the comparison about pixel values, not storage. A PNG that failed to
    // decode is a null image and ends at the size check as 0x0.
    const QImage a = got.convertToFormat(QImage::Format_ARGB32), b = want.convertToFormat(QImage::Format_ARGB32);
    if (a.size() != b.size())
        return ::testing::AssertionFailure() << "size " << a.width() << "x" << a.height();
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                return ::testing::AssertionFailure() << "at " << x << "," << y << std::hex << ": " << a.pixel(x, y)
                                                     << " for " << b.pixel(x, y);
    return ::testing::AssertionSuccess();
}

// One run of the program: its bank, its view and its commands, on the real clipboard.
struct ProgramRun {
    explicit ProgramRun(ClipboardService& clipboard)
        : pane(new TextPane(&picture3)), image(new ImageBox(&picture3)),
          viewer(state, clipboard, ui, ViewWidgets{pane, image, &picture3, &label5}),
          commands(state, clipboard, ui, viewer, *pane)
    {
        state.TodayForm = kBitmap;
    }
    // Members are built in this order, whatever the initialiser list says: picture3 and label5
    // must come before the viewer that gets their addresses, and viewer before commands.
    AppState state;
    RecordingUi ui;
    PicturePane picture3;
    QLabel label5;
    TextPane* pane;
    ImageBox* image;
    MemoryViewer viewer;
    MemoryCommands commands;
};
} // namespace

TEST(X11TranslucentBitmap, APastedPngKeepsItsAlphaAcrossARestart)
{
    PASTREL_SKIP_WITHOUT_DESKTOP();
    std::unique_ptr<desktop::ClipboardProgram> xclip = desktop::Current().clipboardProgram();
    X11ClipboardService clipboard;
    QTemporaryDir dir; // no files yet: the exit writes memory 4's
    const Item memory4 = Item::memoryOf(kBitmap, 4);
    const QImage png = translucentPng();
    // Clearing first means a copy that did nothing cannot pass on a bitmap left from before.
    const auto copyBack = [&](ProgramRun& run) {
        QGuiApplication::clipboard()->clear();
        run.commands.CopyToClipboard(memory4);
        return QImage::fromData(xclip->read(QStringLiteral("image/png")), "PNG");
    };

    {
        ProgramRun first(clipboard);
        xclip->offer(pngBytes(png), QStringLiteral("image/png"));
        first.commands.PasteToMemory(memory4);
        ASSERT_TRUE(first.state.bank.bitmap(4).isBitmap());
        // Within the run the clipboard keeps the alpha: what follows tests the files.
        EXPECT_TRUE(samePixels(copyBack(first), png));

        SkipReport report(first.ui);
        SaveMemoryFiles(dir.path(), false, clipboard, first.state.bank, report);
        // The message is evaluated only when the check fails, so pending() is dereferenced only
        // when something is pending.
        EXPECT_FALSE(report.hasPending()) << report.pending()->toStdString();
        EXPECT_TRUE(first.ui.messages.isEmpty());
    }
    const QByteArray file = bytesOf(dir.filePath(QStringLiteral("ptbmp4.bmp")));
    // The next check reads bytes 28 and 29, so a shorter file has to stop the test here.
    ASSERT_GT(file.size(), 30);
    // A BMP's 14-byte file header is followed by the info header, whose bit count lies 14 bytes
    // in: 14 + 14 = 28. At 24 bits there would be no alpha byte.
    EXPECT_EQ(qFromLittleEndian<quint16>(file.constData() + 28), 32) << "bits per pixel";

    // The first run and its bank are gone by now, so memory 4 can only be filled from the folder.
    ProgramRun second(clipboard);
    SkipReport report(second.ui);
    LoadMemoryFiles(dir.path(), false, clipboard, second.state.bank, report);
    EXPECT_FALSE(report.hasPending());
    ASSERT_TRUE(second.state.bank.bitmap(4).isBitmap());
    EXPECT_TRUE(samePixels(copyBack(second), png));
    QGuiApplication::clipboard()->clear();
}
