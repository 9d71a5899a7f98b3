// The Edit menu against the real X11 clipboard, with xclip as the other program.
#include "MainWindowDoubles.h"
#include "TestFiles.h"
#include "WaitFor.h"
#include "desktop/Desktop.h"

#include "app/Environment.h"
#include "app/frmMain.h"
#include "memory/TextPane.h"
#include "platform/FileSystem.h"
#include "platform/posix/InstanceGuard.h"
#include "platform/x11/X11ClipboardSource.h"
#include "toolbar/ToolbarStrip.h"

#include <QClipboard>
#include <QAction>
#include <QLabel>
#include <QBuffer>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>
#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>

namespace {
// The single pixel at (3, 4) differs from the fill, so a test that reads it back notices a picture
// that was flattened, shifted or replaced by one plain colour.
QByteArray png(QRgb colour)
{
    QImage img(16, 9, QImage::Format_RGB32);
    img.fill(colour);
    img.setPixel(3, 4, qRgb(1, 2, 3));
    return pngBytes(img);
}

// Runs the main window in this process, with doubles for the other ports but the real X11
// clipboard. Members are destroyed in reverse order, so the window goes before the platform and
// the clipboard service it was built on; keep the declarations in this order.
class MainWindowX11 : public ::testing::Test, protected PortDoubles {
protected:
    void SetUp() override
    {
        PASTREL_SKIP_WITHOUT_DESKTOP();
        prepareProgramFolder();
        clipboard = std::make_unique<X11ClipboardService>();
        platform = std::make_unique<Platform>(platformWith(*clipboard));
        window = std::make_unique<frmMain>(state, *platform);
        ASSERT_TRUE(window->load());
        window->show();
        // Showing the window does not finish the start, so the tests wait here before they trigger
        // menu actions.
        ASSERT_TRUE(waitFor([&] { return window->startupComplete(); }));
    }
    void TearDown() override
    {
        // GoogleTest calls TearDown even when SetUp skipped or failed, so the platform is checked
        // before the clipboard is touched.
        if (QGuiApplication::platformName() == u"xcb")
            QGuiApplication::clipboard()->clear();
    }
    // The tests read the memory bank right after this call without waiting, so they rely on the
    // action having done its work when trigger() returns.
    void run(const char* action) { window->action(action)->trigger(); }

    std::unique_ptr<X11ClipboardService> clipboard;
    std::unique_ptr<Platform> platform;
    std::unique_ptr<frmMain> window;
    std::unique_ptr<desktop::ClipboardProgram> xclip = desktop::Current().clipboardProgram();
};
} // namespace

TEST_F(MainWindowX11, TextPastedIntoMemory3AndCopiedBackIsExact)
{
    // The \r\n pairs and the line end after the last line are part of the comparison: a conversion
    // to \n or a trimmed end would fail it.
    const QString text = QStringLiteral(u"貼り付けテスト\r\n二行目\r\n末尾\r\n");
    xclip->offer(text.toUtf8());
    run("mnuEditPasto3");
    EXPECT_EQ(state.bank.text(3), text);
    EXPECT_EQ(window->Text1()->text(), text);

    // Drops the text xclip offered, so that what is read below can only come from the copy out of
    // memory 3.
    QGuiApplication::clipboard()->clear();
    run("mnuEditCopy3");
    EXPECT_EQ(xclip->read(), text.toUtf8());
    EXPECT_TRUE(ui.messages.isEmpty());
}

TEST_F(MainWindowX11, BitmapPastedAndCopiedBack)
{
    run("mnuFileBmp");
    // The picture is offered only after the bitmap action has been triggered, and it is the paste
    // that brings it into memory 3.
    xclip->offer(png(qRgb(200, 100, 50)), QStringLiteral("image/png"));
    run("mnuEditPasto3");
    ASSERT_TRUE(state.bank.bitmap(3).isBitmap());
    EXPECT_EQ(state.bank.bitmap(3).image().pixel(3, 4), qRgb(1, 2, 3));

    QGuiApplication::clipboard()->clear();
    run("mnuEditCopy3");
    const QImage back = QImage::fromData(xclip->read(QStringLiteral("image/png")), "PNG");
    // fromData gives a null image when the target is missing or cannot be decoded; stopping here
    // keeps the pixel reads below from working on nothing.
    ASSERT_FALSE(back.isNull());
    EXPECT_EQ(back.pixel(3, 4), qRgb(1, 2, 3));
    EXPECT_EQ(back.pixel(0, 0), qRgb(200, 100, 50));
}

TEST_F(MainWindowX11, CopyingATextMemoryKeepsAnotherProgramsPicture)
{
    state.bank.setText(1, QStringLiteral(u"テキスト"));
    xclip->offer(png(qRgb(0, 0, 255)), QStringLiteral("image/png"));
    run("mnuEditCopy1");
    // The copy has to leave both on the clipboard at once: the picture stays among the targets,
    // while a plain read gives the text of memory 1.
    const QStringList targets = xclip->targets();
    EXPECT_TRUE(targets.contains(QStringLiteral("image/png")));
    EXPECT_EQ(QString::fromUtf8(xclip->read()), QStringLiteral(u"テキスト"));
}

TEST_F(MainWindowX11, ClearingTheClipboardFromTheMenu)
{
    xclip->offer(QByteArray("gone soon"));
    run("mnuEditClip");
    EXPECT_TRUE(xclip->targets().isEmpty());
    EXPECT_TRUE(window->Text1()->text().isEmpty());
}

namespace {
// A real click where the pointer is, then a moment for our event loop to take it.
void press(int button)
{
    desktop::Current().pressButton(button);
    QTest::qWait(100);
}
} // namespace

TEST_F(MainWindowX11, ToolbarRightClickPastesIntoMemory3AndLeftClickCopiesItBack)
{
    const QString text = QStringLiteral(u"ツールバー経由\r\nの貼り付け");
    xclip->offer(text.toUtf8());
    const ToolbarStrip* strip = window->toolbar();
    // The button's geometry is relative to the strip, so its centre is mapped to screen
    // coordinates, which the real pointer needs.
    const QPoint centre = strip->mapToGlobal(strip->Image1(5)->geometry().center()); // memory 3
    desktop::Current().movePointer(centre);
    // Lets the event loop take the pointer's move before the button goes down.
    QTest::qWait(100);
    press(3);
    // The result of the wait is ignored on purpose: after a timeout the comparison below fails and
    // prints the text that was really there.
    waitFor([&] { return state.bank.text(3) == text; });
    EXPECT_EQ(state.bank.text(3), text);
    EXPECT_EQ(window->Text1()->text(), text);

    QGuiApplication::clipboard()->clear();
    press(1);
    // xclip is asked only once this process owns the clipboard; before that there would be no
    // copied text to read.
    waitFor([&] { return QGuiApplication::clipboard()->ownsClipboard(); });
    EXPECT_EQ(xclip->read(), text.toUtf8());

    // The middle button empties the memory.
    press(2);
    waitFor([&] { return state.bank.text(3).isEmpty(); });
    EXPECT_TRUE(state.bank.text(3).isEmpty());
}
