// The real X11 clipboard, with xclip as the other program.
#include "TestFiles.h"
#include "WmfBuilder.h"
#include "XclipTool.h"

#include "platform/PlatformError.h"
#include "platform/QtClipboardService.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QElapsedTimer>
#include <QMimeData>
#include <QProcess>
#include <gtest/gtest.h>

namespace {
// Red, green and blue each depend on the position, so a shifted, flipped or channel-swapped copy
// won't compare equal. qRgb keeps the low 8 bits: at x=36, y=19 the blue is 55 * 5 = 275, stored
// as 19.
QImage testImage()
{
    QImage img(37, 23, QImage::Format_RGB32);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            img.setPixel(x, y, qRgb(x * 7, y * 11, (x ^ y) * 5));
    return img;
}

// A tiny placeable metafile: one rectangle.
QByteArray tinyWmf() { return WmfBuilder().rectangle(10, 10, 90, 40).build(); }

class X11Clipboard : public ::testing::Test {
protected:
    // A skip here keeps the test body from running, but gtest still calls TearDown, which
    // therefore checks the platform again.
    void SetUp() override
    {
        if (QGuiApplication::platformName() != u"xcb")
            GTEST_SKIP() << "needs an X server";
    }
    void TearDown() override
    {
        // Take the selection back so no xclip keeps serving.
        if (QGuiApplication::platformName() == u"xcb")
            QGuiApplication::clipboard()->clear();
    }
    XclipTool xclip;
    QtClipboardService service;
};
} // namespace

TEST_F(X11Clipboard, TextFromAnotherProgramAndBackIsExact)
{
    // Mixes CRLF, a lone CR, a lone LF, a tab and a trailing line break, so any newline conversion
    // or trimming on the way breaks the equality below.
    const QString text = QStringLiteral(u"日本語のテキスト\r\n二行目\r\n\tタブ\rlone CR\nlone LF\r\n");
    xclip.offer(text.toUtf8());
    ASSERT_TRUE(service.ClipboardHasFormat(1));
    EXPECT_EQ(service.ClipboardGetText(), text);

    const QString mine = QStringLiteral(u"メモリ３の内容\r\nです");
    service.ClipboardSetText(mine);
    EXPECT_EQ(QString::fromUtf8(xclip.read()), mine);
}

TEST_F(X11Clipboard, BitmapFromAnotherProgramAndBack)
{
    const QImage img = testImage();
    xclip.offer(pngBytes(img), QStringLiteral("image/png"));
    ASSERT_TRUE(service.ClipboardHasFormat(2));
    const Picture p = service.ClipboardGetPicture(2);
    ASSERT_TRUE(p.isBitmap());
    // A decoded PNG may come back in another pixel format, and QImage treats differing formats as
    // unequal, so both sides are brought to RGB32.
    EXPECT_EQ(p.image().convertToFormat(QImage::Format_RGB32), img);

    // Drops xclip's offer first, so the PNG read back can only come from ClipboardSetPicture.
    QGuiApplication::clipboard()->clear();
    service.ClipboardSetPicture(p, 2);
    const QImage back = QImage::fromData(xclip.read(QStringLiteral("image/png")), "PNG");
    EXPECT_EQ(back.convertToFormat(QImage::Format_RGB32), img);
}

TEST_F(X11Clipboard, SettingTextKeepsAnotherProgramsBitmap)
{
    xclip.offer(pngBytes(testImage()), QStringLiteral("image/png"));
    service.ClipboardSetText(QStringLiteral("text memory"));
    const QStringList targets = xclip.targets();
    EXPECT_TRUE(targets.contains(QStringLiteral("image/png"))) << targets.join(u' ').toStdString();
    // Either name will do for plain text.
    EXPECT_TRUE(targets.contains(QStringLiteral("UTF8_STRING")) || targets.contains(QStringLiteral("text/plain")));
    EXPECT_EQ(QString::fromUtf8(xclip.read()), QStringLiteral("text memory"));
    EXPECT_FALSE(QImage::fromData(xclip.read(QStringLiteral("image/png")), "PNG").isNull());
}

TEST_F(X11Clipboard, SettingTextDropsAnOlderHtmlText)
{
    auto* md = new QMimeData;
    md->setHtml(QStringLiteral("<b>old</b>"));
    md->setText(QStringLiteral("old"));
    // The clipboard takes ownership of md, so it is not deleted here.
    QGuiApplication::clipboard()->setMimeData(md);
    service.ClipboardSetText(QStringLiteral("new"));
    // Unlike a bitmap, HTML is another form of the old text and would contradict the new one if it
    // stayed.
    EXPECT_FALSE(xclip.targets().contains(QStringLiteral("text/html")));
    EXPECT_EQ(QString::fromUtf8(xclip.read()), QStringLiteral("new"));
}

TEST_F(X11Clipboard, MetafileUnderEachOfItsNames)
{
    const QByteArray wmf = tinyWmf();
    // Each offer replaces the one before, so the service sees the metafile under a single name per
    // round.
    for (const QString& type : QtClipboardService::metafileMimeTypes()) {
        xclip.offer(wmf, type);
        ASSERT_TRUE(service.ClipboardHasFormat(3)) << type.toStdString();
        const Picture p = service.ClipboardGetPicture(3);
        ASSERT_TRUE(p.isMetafile());
        EXPECT_EQ(p.metafile().bytes(), wmf);
    }
    // xclip last offered only the final name, yet after the text is set the same bytes must be
    // readable under all of them.
    service.ClipboardSetText(QStringLiteral("x"));
    for (const QString& type : QtClipboardService::metafileMimeTypes())
        EXPECT_EQ(xclip.read(type), wmf) << type.toStdString();
}

TEST_F(X11Clipboard, DataThatIsNoPictureFailsAndChangesNothing)
{
    // The format is on offer but its bytes don't decode, which must raise an error rather than
    // give an empty picture.
    xclip.offer(QByteArray("not a png at all"), QStringLiteral("image/png"));
    EXPECT_THROW(service.ClipboardGetPicture(2), PlatformError);
    xclip.offer(QByteArray("garbage"), QStringLiteral("image/x-wmf"));
    EXPECT_THROW(service.ClipboardGetPicture(3), PlatformError);
}

TEST_F(X11Clipboard, ClearRemovesEveryFormat)
{
    xclip.offer(QByteArray("abc"));
    service.ClipboardSetPicture(Picture::fromImage(testImage()), 2);
    service.ClipboardClear();
    // Waits up to 3000 for the clear to show; the checks after it decide the result.
    waitFor([&] { return !service.ClipboardHasFormat(1); }, 3000);
    EXPECT_FALSE(service.ClipboardHasFormat(1));
    EXPECT_FALSE(service.ClipboardHasFormat(2));
    EXPECT_EQ(service.ClipboardGetText(), QString());

    // Also when another program owns the clipboard.
    xclip.offer(QByteArray("def"));
    service.ClipboardClear();
    EXPECT_TRUE(xclip.targets().isEmpty());
    EXPECT_FALSE(service.ClipboardHasFormat(1));
}

TEST_F(X11Clipboard, AnOwnerThatNeverAnswersFailsAndIsNotAskedAgain)
{
    QProcess stuck;
    stuck.start(QStringLiteral(STUCK_OWNER), {});
    // The helper prints only after sending its claim to the selection, so its first output means
    // the requests below can go to it.
    ASSERT_TRUE(stuck.waitForReadyRead(5000));
    QElapsedTimer t;
    t.start();
    // No answer is an error, distinct from false, which would mean the format is absent.
    EXPECT_THROW(service.ClipboardHasFormat(1), PlatformError);
    EXPECT_LT(t.elapsed(), 10000); // Qt's own wait, once
    t.restart();
    EXPECT_THROW(service.ClipboardGetText(), PlatformError);
    EXPECT_THROW(service.ClipboardGetPicture(2), PlatformError);
    // Both calls share this one limit, so neither can sit through another full wait.
    EXPECT_LT(t.elapsed(), 1000); // not asked again
    // Once someone else owns the clipboard, it is read as usual.
    xclip.offer(QByteArray("alive"));
    EXPECT_EQ(service.ClipboardGetText(), QStringLiteral("alive"));
    // End of input ends the helper's read loop, and it exits by itself.
    stuck.closeWriteChannel();
    stuck.waitForFinished(3000);
}
