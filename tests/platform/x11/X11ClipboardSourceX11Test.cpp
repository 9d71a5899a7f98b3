// The real X11 clipboard, with xclip as the other program.
#include "TestFiles.h"
#include "WmfBuilder.h"
#include "WaitFor.h"
#include "desktop/Desktop.h"

#include "RecordingUi.h"

#include "core/AppState.h"
#include "core/SkipReport.h"
#include "memory/MemoryCommands.h"
#include "memory/MemoryFiles.h"
#include "memory/MemoryViewer.h"
#include "memory/PicturePane.h"
#include "memory/TextPane.h"
#include "platform/PlatformError.h"
#include "platform/x11/X11ClipboardSource.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QElapsedTimer>
#include <QMimeData>
#include <QLabel>
#include <QProcess>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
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

// The reader's limits in the tests of stalling owners: the owner's silence, the whole transfer.
constexpr X11Selection::Limits kTestLimits{2000, 5000};

// Our misbehaving owner of the clipboard, for the life of the object.
class StallingOwner {
public:
    explicit StallingOwner(const QStringList& args)
    {
        p_.start(QStringLiteral(STALLING_OWNER), args);
        EXPECT_TRUE(p_.waitForReadyRead(5000));
    }
    explicit StallingOwner(const char* mode) : StallingOwner(QStringList{QString::fromLatin1(mode)}) {}
    ~StallingOwner()
    {
        p_.closeWriteChannel();
        if (!p_.waitForFinished(3000))
            p_.kill();
        p_.waitForFinished(1000);
    }

private:
    QProcess p_;
};

// The memory commands over a clipboard service of their own, as the main window wires them.
struct CommandsOn {
    explicit CommandsOn(X11Selection::Limits limits) : clipboard(limits)
    {
        pane = new TextPane(&picture3);
        auto* image = new ImageBox(&picture3);
        viewer = std::make_unique<MemoryViewer>(state, clipboard, ui, ViewWidgets{pane, image, &picture3, &label5});
        commands = std::make_unique<MemoryCommands>(state, clipboard, ui, *viewer, *pane);
    }
    AppState state;
    RecordingUi ui;
    PicturePane picture3;
    QLabel label5;
    TextPane* pane;
    X11ClipboardService clipboard;
    std::unique_ptr<MemoryViewer> viewer;
    std::unique_ptr<MemoryCommands> commands;
};

class X11Clipboard : public ::testing::Test {
protected:
    void SetUp() override
    {
        PASTREL_SKIP_WITHOUT_DESKTOP();
    }
    void TearDown() override
    {
        // Take the selection back so no xclip keeps serving.
        if (QGuiApplication::platformName() == u"xcb")
            QGuiApplication::clipboard()->clear();
    }
    std::unique_ptr<desktop::ClipboardProgram> xclip = desktop::Current().clipboardProgram();
    X11ClipboardService service;
};
} // namespace

TEST_F(X11Clipboard, TextFromAnotherProgramAndBackIsExact)
{
    const QString text = QStringLiteral(u"日本語のテキスト\r\n二行目\r\n\tタブ\rlone CR\nlone LF\r\n");
    xclip->offer(text.toUtf8());
    ASSERT_TRUE(service.ClipboardHasFormat(kText));
    EXPECT_EQ(service.ClipboardGetText(), text);

    const QString mine = QStringLiteral(u"メモリ３の内容\r\nです");
    service.ClipboardSetText(mine);
    EXPECT_EQ(QString::fromUtf8(xclip->read()), mine);
}

// Every text target desktop programs offer, each alone on the clipboard, decoded by its charset.
TEST_F(X11Clipboard, EveryKindOfTextTargetIsText)
{
    const QString text = QStringLiteral(u"テキスト");
    QStringEncoder sjis("Shift_JIS");
    QStringEncoder utf16("UTF-16LE");
    const struct {
        const char* target;
        QByteArray bytes;
        QString text;
    } cases[] = {
        {"text/plain;charset=utf-8", text.toUtf8(), text},
        {"text/plain;charset=UTF-8", text.toUtf8(), text},
        {"text/plain; charset=\"utf-8\"", text.toUtf8(), text},
        {"text/plain;charset=Shift_JIS", sjis(text), text},
        {"text/plain;charset=utf-16le", utf16(text), text},
        {"text/plain", text.toUtf8(), text},
        {"UTF8_STRING", text.toUtf8(), text},
        {"STRING", "caf\xe9", QStringLiteral(u"café")},
        {"COMPOUND_TEXT", "\x1b$)B\xa5\xc6\xa5\xad\xa5\xb9\xa5\xc8", text},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        xclip->offer(c.bytes, QString::fromLatin1(c.target));
        EXPECT_TRUE(service.ClipboardHasFormat(kText));
        EXPECT_EQ(service.ClipboardGetText(), c.text);
    }
    // A charset nobody can decode is a failure with its name, not garbled text.
    xclip->offer("abc", QStringLiteral("text/plain;charset=x-nobody-knows"));
    EXPECT_TRUE(service.ClipboardHasFormat(kText));
    try {
        service.ClipboardGetText();
        ADD_FAILURE() << "no failure";
    } catch (const PlatformError& e) {
        EXPECT_TRUE(e.text().contains(QStringLiteral("x-nobody-knows"))) << e.text().toStdString();
    }
}

TEST_F(X11Clipboard, BitmapFromAnotherProgramAndBack)
{
    const QImage img = testImage();
    xclip->offer(pngBytes(img), QStringLiteral("image/png"));
    ASSERT_TRUE(service.ClipboardHasFormat(kBitmap));
    const Picture p = service.ClipboardGetPicture(kBitmap);
    ASSERT_TRUE(p.isBitmap());
    EXPECT_EQ(p.image().convertToFormat(QImage::Format_RGB32), img);

    QGuiApplication::clipboard()->clear();
    service.ClipboardSetPicture(p, kBitmap);
    const QImage back = QImage::fromData(xclip->read(QStringLiteral("image/png")), "PNG");
    EXPECT_EQ(back.convertToFormat(QImage::Format_RGB32), img);
}

TEST_F(X11Clipboard, SettingTextKeepsAnotherProgramsBitmap)
{
    xclip->offer(pngBytes(testImage()), QStringLiteral("image/png"));
    service.ClipboardSetText(QStringLiteral("text memory"));
    const QStringList targets = xclip->targets();
    EXPECT_TRUE(targets.contains(QStringLiteral("image/png"))) << targets.join(u' ').toStdString();
    EXPECT_TRUE(targets.contains(QStringLiteral("UTF8_STRING")) || targets.contains(QStringLiteral("text/plain")));
    EXPECT_EQ(QString::fromUtf8(xclip->read()), QStringLiteral("text memory"));
    EXPECT_FALSE(QImage::fromData(xclip->read(QStringLiteral("image/png")), "PNG").isNull());
}

TEST_F(X11Clipboard, SettingTextDropsAnOlderHtmlText)
{
    auto* md = new QMimeData;
    md->setHtml(QStringLiteral("<b>old</b>"));
    md->setText(QStringLiteral("old"));
    QGuiApplication::clipboard()->setMimeData(md);
    service.ClipboardSetText(QStringLiteral("new"));
    EXPECT_FALSE(xclip->targets().contains(QStringLiteral("text/html")));
    EXPECT_EQ(QString::fromUtf8(xclip->read()), QStringLiteral("new"));
}

TEST_F(X11Clipboard, MetafileUnderEachOfItsNames)
{
    const QByteArray wmf = tinyWmf();
    for (const QString& type : ClipboardCodec::metafileMimeTypes()) {
        xclip->offer(wmf, type);
        ASSERT_TRUE(service.ClipboardHasFormat(kMetafile)) << type.toStdString();
        const Picture p = service.ClipboardGetPicture(kMetafile);
        ASSERT_TRUE(p.isMetafile());
        EXPECT_EQ(p.metafile().bytes(), wmf);
    }
    service.ClipboardSetText(QStringLiteral("x"));
    for (const QString& type : ClipboardCodec::metafileMimeTypes())
        EXPECT_EQ(xclip->read(type), wmf) << type.toStdString();
}

TEST_F(X11Clipboard, DataThatIsNoPictureFailsAndChangesNothing)
{
    xclip->offer(QByteArray("not a png at all"), QStringLiteral("image/png"));
    EXPECT_THROW(service.ClipboardGetPicture(kBitmap), PlatformError);
    xclip->offer(QByteArray("garbage"), QStringLiteral("image/x-wmf"));
    EXPECT_THROW(service.ClipboardGetPicture(kMetafile), PlatformError);
}

TEST_F(X11Clipboard, ClearRemovesEveryFormat)
{
    xclip->offer(QByteArray("abc"));
    service.ClipboardSetPicture(Picture::fromImage(testImage()), kBitmap);
    service.ClipboardClear();
    waitFor([&] { return !service.ClipboardHasFormat(kText); }, 3000);
    EXPECT_FALSE(service.ClipboardHasFormat(kText));
    EXPECT_FALSE(service.ClipboardHasFormat(kBitmap));
    EXPECT_EQ(service.ClipboardGetText(), QString());

    // Also when another program owns the clipboard.
    xclip->offer(QByteArray("def"));
    service.ClipboardClear();
    EXPECT_TRUE(xclip->targets().isEmpty());
    EXPECT_FALSE(service.ClipboardHasFormat(kText));
}

TEST_F(X11Clipboard, AnEmptyTextIsTextAndNoFailure)
{
    StallingOwner owner("empty");
    ASSERT_TRUE(service.ClipboardHasFormat(kText));
    EXPECT_EQ(service.ClipboardGetText(), QString());
}

// Owners that stall in each way: the read fails within its limits, the calls after it fail at
// once, and once another program owns the clipboard it is read as usual.
TEST_F(X11Clipboard, AnOwnerThatStallsFailsOnceAndIsNotAskedAgain)
{
    // Short limits keep the test quick; the slack in the bounds is for a loaded machine.
    const X11Selection::Limits limits = kTestLimits;
    struct Case {
        QStringList args;
        qint64 boundMs; // what the first failing read may cost, with room for a loaded machine
        QString cause;
    } cases[] = {
        {{QStringLiteral("silent")}, kTestLimits.idleMs + 3000, QStringLiteral(u"応答がありません")},
        {{QStringLiteral("no-data")}, kTestLimits.idleMs + 3000, QStringLiteral(u"応答がありません")},
        {{QStringLiteral("half")}, kTestLimits.idleMs + 3000, QStringLiteral(u"応答がありません")},
        // Never silent for long, so only the limit on the whole transfer ends it; the owner
        // did answer.
        {{QStringLiteral("trickle"), QStringLiteral("200"), QStringLiteral("1000")}, kTestLimits.totalMs + 3000,
         QStringLiteral(u"時間がかかりすぎます")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(u' ').toStdString());
        X11ClipboardService clipboard(limits);
        StallingOwner owner(c.args);
        QElapsedTimer t;
        t.start();
        try {
            // The silent owner already fails at the question; the others at the read.
            if (clipboard.ClipboardHasFormat(kText))
                clipboard.ClipboardGetText();
            ADD_FAILURE() << "no failure";
        } catch (const PlatformError& e) {
            EXPECT_TRUE(e.text().contains(c.cause)) << e.text().toStdString();
        }
        EXPECT_LT(t.elapsed(), c.boundMs);
        t.restart();
        EXPECT_THROW(clipboard.ClipboardHasFormat(kBitmap), PlatformError);
        EXPECT_THROW(clipboard.ClipboardGetText(), PlatformError);
        EXPECT_THROW(clipboard.ClipboardGetPicture(kMetafile), PlatformError);
        // Setting needs nothing of the owner: it takes the clipboard without its data.
        EXPECT_NO_THROW(clipboard.ClipboardSetText(QStringLiteral("x")));
        EXPECT_LT(t.elapsed(), kTestLimits.idleMs); // none of them waited for the owner
        EXPECT_EQ(xclip->read(), QByteArray("x"));
        xclip->offer(QByteArray("alive"));
        EXPECT_EQ(clipboard.ClipboardGetText(), QStringLiteral("alive"));
    }
}

TEST_F(X11Clipboard, ASlowTransferThatCompletesIsReadWhole)
{
    StallingOwner owner({QStringLiteral("trickle"), QStringLiteral("100"), QStringLiteral("8")});
    QString expected;
    for (int i = 0; i < 8; ++i)
        expected += QString(1000, QChar(u'a' + i));
    EXPECT_EQ(service.ClipboardGetText(), expected);
}

TEST_F(X11Clipboard, AHintThatCannotBeReadCountsAsSecret)
{
    X11ClipboardService clipboard(kTestLimits);
    StallingOwner owner("secret");
    EXPECT_EQ(clipboard.ClipboardGetText(), QStringLiteral("hunter2"));
    QElapsedTimer t;
    t.start();
    EXPECT_TRUE(clipboard.ClipboardTextIsSecret());
    EXPECT_LT(t.elapsed(), kTestLimits.idleMs + 3000);
}

TEST_F(X11Clipboard, APasteFromAStalledOwnerKeepsTheMemoryAndSaysSo)
{
    AppState state;
    RecordingUi ui;
    PicturePane picture3;
    QLabel label5;
    auto* pane = new TextPane(&picture3);
    auto* image = new ImageBox(&picture3);
    X11ClipboardService clipboard(kTestLimits);
    MemoryViewer viewer(state, clipboard, ui, ViewWidgets{pane, image, &picture3, &label5});
    MemoryCommands commands(state, clipboard, ui, viewer, *pane);
    state.bank.setText(1, QStringLiteral("OLD"));

    StallingOwner owner("no-data");
    commands.PasteToMemory(Item::memoryOf(kText, 1));
    EXPECT_EQ(state.bank.text(1), QStringLiteral("OLD"));
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_TRUE(ui.messages[0].text.contains(QStringLiteral(u"応答がありません")));
}

// An exit with the clipboard option while the owner stalls: the clipboard's files stay as they
// were, one wait in all, and the message names the cause.
TEST_F(X11Clipboard, AnExitSaveWithAStalledOwnerKeepsTheClipboardFiles)
{
    QTemporaryDir dir;
    const QString files[] = {dir.filePath(QStringLiteral("pttxt0.dat")), dir.filePath(QStringLiteral("ptbmp0.bmp")),
                             dir.filePath(QStringLiteral("ptwmf0.wmf"))};
    const QByteArray before[] = {"KEEP\r\n", "BM old bitmap", tinyWmf()};
    for (int i = 0; i < 3; ++i)
        putBytes(files[i], before[i]);
    X11ClipboardService clipboard(kTestLimits);
    RecordingUi ui;
    SkipReport report(ui);
    MemoryBank bank;

    StallingOwner owner("no-data");
    QElapsedTimer t;
    t.start();
    SaveMemoryFiles(dir.path(), true, clipboard, bank, report);
    EXPECT_LT(t.elapsed(), kTestLimits.idleMs + 3000);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(bytesOf(files[i]), before[i]) << files[i].toStdString();
    ASSERT_TRUE(report.hasPending());
    EXPECT_TRUE(report.pending()->contains(QStringLiteral(u"応答がありません"))) << report.pending()->toStdString();
}

// Owners that send, or announce, more than a read may take: refused at once, by size, and the
// memory keeps what it held. The last case has the machine's own cap, which no announcement of
// 4 GiB passes.
TEST_F(X11Clipboard, ContentTooLargeIsRefusedAtOnceAndTheMemoryStays)
{
    constexpr qint64 kCap = 4 << 20;
    const struct Case {
        QStringList args;
        qint64 maxBytes;
    } cases[] = {
        {{QStringLiteral("endless"), QStringLiteral("4294967295")}, kCap},
        // An announcement is only the least the owner sends: the pieces count too.
        {{QStringLiteral("endless"), QStringLiteral("1000")}, kCap},
        {{QStringLiteral("big"), QString::number(2 * kCap)}, kCap},
        {{QStringLiteral("endless"), QStringLiteral("4294967295")}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(u' ').toStdString() + " cap " + std::to_string(c.maxBytes));
        // The whole-transfer limit is long, so only the size can end these reads in time.
        CommandsOn on({kTestLimits.idleMs, 60000, c.maxBytes});
        on.state.bank.setText(1, QStringLiteral("OLD"));
        StallingOwner owner(c.args);
        QElapsedTimer t;
        t.start();
        on.commands->PasteToMemory(Item::memoryOf(kText, 1));
        EXPECT_LT(t.elapsed(), 20000); // only catches a read that went on to the limit
        EXPECT_EQ(on.state.bank.text(1), QStringLiteral("OLD"));
        ASSERT_EQ(on.ui.messages.size(), 1);
        EXPECT_TRUE(on.ui.messages[0].text.contains(QStringLiteral(u"大きすぎる"))) << on.ui.messages[0].text.toStdString();
        // Not taken in once more on the next call.
        t.restart();
        EXPECT_THROW(on.clipboard.ClipboardGetText(), PlatformError);
        EXPECT_LT(t.elapsed(), kTestLimits.idleMs);
    }
    // Exactly the cap still goes through, whole, sent either way.
    for (const QStringList& args : {QStringList{QStringLiteral("incr"), QString::number(kCap), QStringLiteral("1048576")},
                                    QStringList{QStringLiteral("big"), QString::number(kCap)}}) {
        SCOPED_TRACE(args.join(u' ').toStdString());
        X11ClipboardService clipboard({kTestLimits.idleMs, 60000, kCap});
        StallingOwner owner(args);
        EXPECT_EQ(clipboard.ClipboardGetText().size(), kCap);
    }
}

// A frozen owner holds the clipboard: copying a memory still puts it there (the owner's own
// data is left behind), at once when it is tried again, and without a message.
TEST_F(X11Clipboard, ACopyTakesTheClipboardFromAnOwnerThatNeverAnswers)
{
    const QImage img = testImage();
    const struct Case {
        const char* name;
        bool pasteFirst; // a failed paste has left the owner stalled
        std::function<void(CommandsOn&)> copy;
        QString target;
        std::function<bool(const QByteArray&)> arrived;
    } cases[] = {
        {"text", false, [](CommandsOn& on) {
             on.state.bank.setText(4, QStringLiteral(u"メモリ４"));
             on.commands->CopyToClipboard(Item::memoryOf(kText, 4));
         }, QStringLiteral("UTF8_STRING"), [](const QByteArray& b) { return QString::fromUtf8(b) == QStringLiteral(u"メモリ４"); }},
        {"text after a failed paste", true, [](CommandsOn& on) {
             on.state.bank.setText(4, QStringLiteral(u"もう一度"));
             on.commands->CopyToClipboard(Item::memoryOf(kText, 4));
         }, QStringLiteral("UTF8_STRING"), [](const QByteArray& b) { return QString::fromUtf8(b) == QStringLiteral(u"もう一度"); }},
        {"bitmap", false, [&img](CommandsOn& on) {
             on.state.bank.setPicture(kBitmap, 2, Picture::fromImage(img));
             on.commands->CopyToClipboard(Item::memoryOf(kBitmap, 2));
         }, QStringLiteral("image/png"), [&img](const QByteArray& b) {
             return QImage::fromData(b, "PNG").convertToFormat(QImage::Format_RGB32) == img;
         }},
        {"selection", false, [](CommandsOn& on) {
             on.state.bank.setText(1, QStringLiteral("one two"));
             on.viewer->ShowItem(Item::memoryOf(kText, 1));
             on.pane->setSelection(4, 3);
             on.commands->CopySelection();
         }, QStringLiteral("UTF8_STRING"), [](const QByteArray& b) { return b == "two"; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CommandsOn on(kTestLimits);
        StallingOwner owner("silent");
        if (c.pasteFirst) {
            on.commands->PasteToMemory(Item::memoryOf(kText, 1));
            ASSERT_EQ(on.ui.messages.size(), 1);
            on.ui.messages.clear();
        }
        QElapsedTimer t;
        t.start();
        c.copy(on);
        EXPECT_LT(t.elapsed(), kTestLimits.idleMs + 3000);
        EXPECT_TRUE(on.ui.messages.isEmpty()) << on.ui.texts().join(u'\n').toStdString();
        EXPECT_TRUE(c.arrived(xclip->read(c.target)));
    }
}

// An owner that quits halfway through its transfer, by destroying its window or by closing
// its connection: the message says it ended the transfer, not that it did not answer.
TEST_F(X11Clipboard, AnOwnerThatQuitsMidTransferIsSaidToHaveEndedIt)
{
    for (const char* how : {"window", "exit"}) {
        SCOPED_TRACE(how);
        X11ClipboardService clipboard(kTestLimits);
        StallingOwner owner({QStringLiteral("quit"), QString::fromLatin1(how)});
        try {
            clipboard.ClipboardGetText();
            ADD_FAILURE() << "no failure";
        } catch (const PlatformError& e) {
            EXPECT_TRUE(e.text().contains(QStringLiteral(u"ほかのプログラムが転送を中止しました"))) << e.text().toStdString();
        }
        xclip->offer(QByteArray("next"));
        EXPECT_EQ(clipboard.ClipboardGetText(), QStringLiteral("next"));
    }
}
