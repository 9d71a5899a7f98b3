/*
 * Saves and loads memories through a temporary folder and checks both the exact bytes on disk and
 * the bank that comes back. Memories 1 to 9 use files named by format and number, such as
 * pttxt4.dat, ptbmp3.bmp and ptwmf9.wmf, while number 0 stands for the clipboard and is touched
 * only when the option is on. A fake clipboard takes the place of the real one. Failures gather in
 * a SkipReport, which stays pending until report() hands them to the recording user interface. The
 * damage tests save a good set first, spoil files by hand and then load.
 */
#include "memory/MemoryFiles.h"

#include "FakeClipboard.h"
#include "MemoryFixtures.h"
#include "RecordingUi.h"
#include "memory/MemoryBank.h"
#include "platform/FileSystem.h"
#include "platform/SkipReport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

namespace {
// Hidden and system entries are listed too, so a leftover temporary file would show up. Folders
// are not listed. Sorting lets callers compare against a fixed list.
QStringList filesIn(const QString& dir)
{
    QStringList names = QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System);
    names.sort();
    return names;
}
// QImage equality also compares the pixel format, so both sides of a comparison have to be in
// RGB32.
QImage rgb(const Picture& p) { return p.image().convertToFormat(QImage::Format_RGB32); }

// GoogleTest builds a new instance for each test, so folder, clipboard and report start fresh.
// Members are initialised in declaration order, so ui has to stay above report, which is
// constructed from it.
class MemoryFilesTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    FakeClipboard clipboard;
    RecordingUi ui;
    SkipReport report{ui};

    QString path(const char* name) const { return dir.filePath(QLatin1String(name)); }
    void save(const MemoryBank& bank, bool option = false) { SaveMemoryFiles(dir.path(), option, clipboard, bank, report); }
    // The bank starts empty, so whatever it holds afterwards came from the files.
    MemoryBank load(bool option = false)
    {
        MemoryBank bank;
        LoadMemoryFiles(dir.path(), option, clipboard, bank, report);
        return bank;
    }
};

TEST_F(MemoryFilesTest, TextsComeBackExactly)
{
    // Loading has to take off exactly one CR LF, whatever the text itself ends with. "\r" is
    // stored as "\r\r\n" and must come back as "\r"; "\r\n\r\n\r\n" is stored with four line
    // breaks and must come back with three.
    const QString texts[] = {
        "ends with a line break\r\n", "\r\n\r\nbegins with empty lines", "\r\n\r\n\r\n", QStringLiteral(u"日本語のテキスト\r\n２行目"),
        "lone\rCR", "ends in CR\r", "\r", "lone\nLF", "ends in LF\n", "x", "\r\r\n\n",
    };
    for (const QString& t : texts) {
        MemoryBank bank;
        bank.setText(4, t);
        save(bank);
        // The file is the text in the code page and one CR LF, nothing else.
        EXPECT_EQ(bytesOf(path("pttxt4.dat")), t.toLocal8Bit() + "\r\n");
        EXPECT_EQ(load().text(4), t) << t.toStdString();
    }
    EXPECT_FALSE(report.hasPending());
}

TEST(TextFileBytes, FilesNotWrittenByUs)
{
    // At most one CR LF is removed from the end, and a lone CR or LF there belongs to the text. An
    // empty file and a file with just a line break both give an empty text. The last case holds
    // UTF-8 bytes, so it needs UTF-8 as the local encoding.
    const struct {
        QByteArray file;
        QString text;
    } cases[] = {
        {"", ""}, {"\r\n", ""}, {"no line break", "no line break"}, {"two\r\n\r\n", "two\r\n"},
        {"ends in CR\r", "ends in CR\r"}, {"ends in LF\n", "ends in LF\n"}, {"\xE6\x97\xA5\r\n", QStringLiteral(u"日")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TextFromFileBytes(c.file), c.text) << c.file.toStdString();
}

TEST_F(MemoryFilesTest, AllFormatsRoundTripAndEmptyMemoriesLoseTheirFiles)
{
    MemoryBank bank;
    bank.setText(1, "one");
    bank.setBitmap(3, fixtures::bitmap(37, 21, 3));
    bank.setMetafile(9, fixtures::wmf(50, 9));
    save(bank);
    EXPECT_EQ(filesIn(dir.path()), (QStringList{"ptbmp3.bmp", "pttxt1.dat", "ptwmf9.wmf"}));
    EXPECT_EQ(bytesOf(path("ptwmf9.wmf")), fixtures::wmfBytes(50, 9));

    const MemoryBank back = load();
    EXPECT_EQ(back.text(1), u"one");
    EXPECT_EQ(rgb(back.bitmap(3)), fixtures::image(37, 21, 3));
    EXPECT_EQ(back.metafile(9).metafile().bytes(), fixtures::wmfBytes(50, 9));
    // Each comparison works both ways: the filled memory must not be empty, and the other eight
    // must be empty in that format.
    for (int n = 1; n <= 9; ++n) {
        EXPECT_EQ(back.bitmap(n).isEmpty(), n != 3);
        EXPECT_EQ(back.metafile(n).isEmpty(), n != 9);
        EXPECT_EQ(back.text(n).isEmpty(), n != 1);
    }

    // Saving an empty bank has to delete the files of the earlier save; otherwise the next load
    // would bring cleared memories back.
    save(MemoryBank());
    EXPECT_TRUE(filesIn(dir.path()).isEmpty());
    EXPECT_FALSE(report.hasPending());
}

TEST_F(MemoryFilesTest, OnlyPlainVisibleFilesArePresent)
{
    // The leading dot makes this a different name from pttxt1.dat, so memory 1 must stay empty.
    putBytes(path(".pttxt1.dat"), "hidden\r\n");
    QDir(dir.path()).mkdir("pttxt2.dat");
    QFile::link(path("pttxt2.dat"), path("pttxt3.dat")); // a link to a folder
    const MemoryBank bank = load();
    for (int n = 1; n <= 3; ++n)
        EXPECT_TRUE(bank.text(n).isEmpty());
    save(MemoryBank());
    // A folder of that name is no memory file and is left alone.
    EXPECT_TRUE(QFileInfo(path("pttxt2.dat")).isDir());
    EXPECT_FALSE(report.hasPending());
}

// One way to spoil a file: make gets the intact bytes and returns the damaged ones. The lambdas
// capture nothing, which is what lets them convert to a plain function pointer.
struct Damage {
    const char* what;
    QByteArray (*make)(const QByteArray& good);
};

TEST_F(MemoryFilesTest, ADamagedBitmapLeavesOnlyItsMemoryEmpty)
{
    // Offsets follow the BMP layout: a 14-byte file header and a 40-byte info header make 54, with
    // the pixel offset at 10, width at 18, height at 22 and bits per pixel at 28. With both sides
    // at 0x7FFFFFFF and 32 bits, the pixel data would take about 2^64 bytes, beyond a signed
    // 64-bit size. A pixel offset of 0x7FFFFFF0 passes the signed 32-bit limit once 16 is added.
    const Damage damages[] = {
        {"truncated at half", [](const QByteArray& g) { return g.left(g.size() / 2); }},
        {"one byte short", [](const QByteArray& g) { return g.left(g.size() - 1); }},
        {"headers only", [](const QByteArray& g) { return g.left(54); }},
        {"file header only", [](const QByteArray& g) { return g.left(14); }},
        {"empty", [](const QByteArray&) { return QByteArray(); }},
        {"not a bitmap", [](const QByteArray&) { return QByteArray("GIF89a not at all a bitmap, but long enough to look"); }},
        {"huge width", [](const QByteArray& g) { QByteArray d = g; qToLittleEndian<qint32>(0x7FFFFFFF, d.data() + 18); return d; }},
        {"huge width and height", [](const QByteArray& g) {
             QByteArray d = g;
             qToLittleEndian<qint32>(0x7FFFFFFF, d.data() + 18);
             qToLittleEndian<qint32>(0x7FFFFFFF, d.data() + 22);
             qToLittleEndian<quint16>(32, d.data() + 28);
             return d;
         }},
        {"negative width", [](const QByteArray& g) { QByteArray d = g; qToLittleEndian<qint32>(-5, d.data() + 18); return d; }},
        {"pixels past the end", [](const QByteArray& g) { QByteArray d = g; qToLittleEndian<quint32>(0x7FFFFFF0, d.data() + 10); return d; }},
        {"odd colour depth", [](const QByteArray& g) { QByteArray d = g; qToLittleEndian<quint16>(7, d.data() + 28); return d; }},
    };
    // All nine memories are filled in all three formats, so damage that spreads to a neighbour or
    // to another format is noticed.
    MemoryBank bank;
    for (int n = 1; n <= 9; ++n) {
        bank.setText(n, QStringLiteral("text %1").arg(n));
        bank.setBitmap(n, fixtures::bitmap(40, 30, n));
        bank.setMetafile(n, fixtures::wmf(10, n));
    }
    save(bank);
    // Read once before the loop, so each damage starts from the intact file and not from the
    // previous case's result.
    const QByteArray good = bytesOf(path("ptbmp3.bmp"));
    for (const Damage& d : damages) {
        putBytes(path("ptbmp3.bmp"), d.make(good));
        // A new report for each case ties the single expected message to this damage alone.
        RecordingUi loadUi;
        SkipReport loadReport(loadUi);
        MemoryBank back;
        LoadMemoryFiles(dir.path(), false, clipboard, back, loadReport);
        loadReport.report();
        EXPECT_TRUE(back.bitmap(3).isEmpty()) << d.what;
        EXPECT_EQ(loadUi.messages.size(), 1) << d.what;
        // Memory 3 is included for text and metafile: losing its bitmap must not cost it the other
        // formats.
        for (int n = 1; n <= 9; ++n) {
            EXPECT_EQ(back.text(n), QStringLiteral("text %1").arg(n)) << d.what;
            EXPECT_FALSE(back.metafile(n).isEmpty()) << d.what;
            if (n != 3) {
                EXPECT_EQ(rgb(back.bitmap(n)), fixtures::image(40, 30, n)) << d.what << " memory " << n;
            }
        }
    }
}

TEST_F(MemoryFilesTest, OtherBitmapFormsStillLoad)
{
    // What other programs write: top-down rows, 8-bit with a palette, 1-bit.
    QImage topDown = fixtures::image(9, 5, 1);
    QImage indexed = fixtures::image(17, 3, 2).convertToFormat(QImage::Format_Indexed8);
    QImage mono = fixtures::image(13, 7, 3).convertToFormat(QImage::Format_Mono);
    QByteArray td = PictureFileBytes(Picture::fromImage(topDown));
    // Flip to top-down by hand: negative height, rows reversed.
    const qint32 h = qFromLittleEndian<qint32>(td.constData() + 22);
    // In a BMP a negative height means that the first stored row is the top one.
    qToLittleEndian<qint32>(-h, td.data() + 22);
    const quint32 off = qFromLittleEndian<quint32>(td.constData() + 10);
    // Rows are padded to a multiple of 4 bytes. Nine pixels of 24 bits are 216 bits, and (216 +
    // 31) / 32 * 4 gives 28: 27 bytes of colour and one of padding.
    const int stride = (9 * 24 + 31) / 32 * 4;
    // The loop overwrites td, so it needs this copy to read from. For y = 0 and h = 5 it takes row
    // 4, at byte 112 of the copy.
    QByteArray rows = td.mid(off);
    for (int y = 0; y < h; ++y)
        td.replace(off + y * stride, stride, rows.mid((h - 1 - y) * stride, stride));
    EXPECT_EQ(rgb(BitmapFromFileBytes(td)), topDown);
    // The expected image is made from the reduced one, because the conversion to fewer colours may
    // already have changed pixels of the original.
    EXPECT_EQ(rgb(BitmapFromFileBytes(PictureFileBytes(Picture::fromImage(indexed)))), indexed.convertToFormat(QImage::Format_RGB32));
    EXPECT_EQ(rgb(BitmapFromFileBytes(PictureFileBytes(Picture::fromImage(mono)))), mono.convertToFormat(QImage::Format_RGB32));
}

TEST_F(MemoryFilesTest, ADamagedMetafileOrUnreadableTextLeavesOnlyItsMemoryEmpty)
{
    MemoryBank bank;
    for (int n = 1; n <= 9; ++n) {
        bank.setText(n, QStringLiteral("text %1").arg(n));
        bank.setMetafile(n, fixtures::wmf(10, n));
    }
    save(bank);
    const QByteArray good = bytesOf(path("ptwmf5.wmf"));
    putBytes(path("ptwmf5.wmf"), good.left(30));
    putBytes(path("ptwmf6.wmf"), "not a metafile");
    // Reading /proc/self/mem at its start fails, even for root.
    QFile::remove(path("pttxt2.dat"));
    ASSERT_TRUE(QFile::link("/proc/self/mem", path("pttxt2.dat")));
    // Probes whether the read really fails on this system. Without a failure nothing is known
    // about what memory 2 will hold, so its text is checked only when the probe threw.
    bool unreadable = false;
    try {
        FileSystem::readAll(path("pttxt2.dat"));
    } catch (const PlatformError&) {
        unreadable = true;
    }

    const MemoryBank back = load();
    report.report();
    // Several files failed in this load, yet the user gets them in one message.
    EXPECT_EQ(ui.messages.size(), 1);
    EXPECT_TRUE(back.metafile(5).isEmpty());
    EXPECT_TRUE(back.metafile(6).isEmpty());
    if (unreadable) {
        EXPECT_TRUE(back.text(2).isEmpty());
    }
    for (int n = 1; n <= 9; ++n) {
        if (n != 5 && n != 6) {
            EXPECT_EQ(back.metafile(n).metafile().bytes(), fixtures::wmfBytes(10, n)) << n;
        }
        if (n != 2) {
            EXPECT_EQ(back.text(n), QStringLiteral("text %1").arg(n));
        }
    }
}

TEST_F(MemoryFilesTest, ClipboardOptionAtStart)
{
    // The three flags and clipText describe the clipboard after loading, not the files. In the
    // last row all files exist, but the option is off, so the earlier text stays and no picture
    // arrives.
    const struct {
        const char* what;
        bool option;
        QList<const char*> files;
        bool text, bitmap, metafile;
        QString clipText;
    } cases[] = {
        {"option on, no files: the clipboard is emptied", true, {}, false, false, false, ""},
        {"option on, only text", true, {"pttxt0.dat"}, true, false, false, "saved"},
        {"option on, all three", true, {"pttxt0.dat", "ptbmp0.bmp", "ptwmf0.wmf"}, true, true, true, "saved"},
        {"option on, pictures only", true, {"ptbmp0.bmp", "ptwmf0.wmf"}, false, true, true, ""},
        {"option off: untouched", false, {"pttxt0.dat", "ptbmp0.bmp", "ptwmf0.wmf"}, true, false, false, "before"},
    };
    for (const auto& c : cases) {
        QTemporaryDir d;
        for (const char* f : c.files) {
            const QString p = d.filePath(QLatin1String(f));
            if (QByteArray(f).startsWith("pttxt"))
                putBytes(p, "saved\r\n");
            else if (QByteArray(f).startsWith("ptbmp"))
                putBytes(p, PictureFileBytes(fixtures::bitmap(8, 8)));
            else
                putBytes(p, fixtures::wmfBytes(5));
        }
        FakeClipboard clip;
        // Starting with a known text makes an emptied clipboard distinguishable from an untouched
        // one.
        clip.text = QStringLiteral("before");
        MemoryBank bank;
        LoadMemoryFiles(d.path(), c.option, clip, bank, report);
        // has_value separates "no text on the clipboard" from "an empty text"; the next check
        // alone would treat them alike.
        EXPECT_EQ(clip.text.has_value(), c.text) << c.what;
        EXPECT_EQ(clip.text.value_or(QString()), c.clipText) << c.what;
        EXPECT_EQ(clip.bitmap.isBitmap(), c.bitmap) << c.what;
        EXPECT_EQ(clip.metafile.isMetafile(), c.metafile) << c.what;
        EXPECT_FALSE(report.hasPending()) << c.what;
    }
}

TEST_F(MemoryFilesTest, AnEmptyClipboardTextFileStillGoesOntoTheClipboard)
{
    // Removing the line break leaves an empty text, which must still be set. A missing file would
    // leave the clipboard without a text.
    putBytes(path("pttxt0.dat"), "\r\n");
    load(true);
    ASSERT_TRUE(clipboard.text.has_value());
    EXPECT_EQ(*clipboard.text, QString());
}

TEST_F(MemoryFilesTest, ClipboardOptionAtExit)
{
    // The contents are recognisable and not valid pictures, so a file left alone can be told from
    // one that was rewritten.
    for (const char* f : {"pttxt0.dat", "ptbmp0.bmp", "ptwmf0.wmf"})
        putBytes(path(f), "stale");

    // Off: the clipboard files are neither written nor deleted.
    clipboard.text = QStringLiteral("on the clipboard");
    save(MemoryBank(), false);
    EXPECT_EQ(bytesOf(path("pttxt0.dat")), "stale");

    // On with all three formats: all three written.
    clipboard.bitmap = fixtures::bitmap(5, 4, 1);
    clipboard.metafile = fixtures::wmf(7, 2);
    // The bank is empty here, so the files numbered 0 can only be filled from the clipboard.
    save(MemoryBank(), true);
    EXPECT_EQ(bytesOf(path("pttxt0.dat")), "on the clipboard\r\n");
    EXPECT_EQ(rgb(BitmapFromFileBytes(bytesOf(path("ptbmp0.bmp")))), fixtures::image(5, 4, 1));
    EXPECT_EQ(bytesOf(path("ptwmf0.wmf")), fixtures::wmfBytes(7, 2));

    // An empty text and missing pictures delete their files.
    clipboard.text = QString();
    clipboard.bitmap = Picture();
    clipboard.metafile = Picture();
    save(MemoryBank(), true);
    EXPECT_TRUE(filesIn(dir.path()).isEmpty());
    EXPECT_FALSE(report.hasPending());
}

TEST_F(MemoryFilesTest, SecretClipboardTextIsNeverStored)
{
    // The older file has to go as well: merely skipping the write would leave a former clipboard
    // text on disk.
    putBytes(path("pttxt0.dat"), "an older text\r\n");
    clipboard.text = QStringLiteral("hunter2");
    clipboard.secret = true;
    save(MemoryBank(), true);
    EXPECT_FALSE(QFile::exists(path("pttxt0.dat")));
    for (const QString& f : filesIn(dir.path()))
        EXPECT_FALSE(bytesOf(dir.filePath(f)).contains("hunter2")) << f.toStdString();
}

TEST_F(MemoryFilesTest, ARefusingClipboardFailsOnlyTheClipboardSteps)
{
    putBytes(path("pttxt0.dat"), "clip\r\n");
    putBytes(path("pttxt7.dat"), "seven\r\n");
    // A clipboard that cannot be read differs from an empty one. An empty one deletes its files at
    // saving, while a refusal must leave them alone, be reported and not stop the numbered
    // memories.
    clipboard.refuse = true;
    const MemoryBank back = load(true);
    EXPECT_EQ(back.text(7), u"seven");
    EXPECT_TRUE(report.hasPending());
    report.report();

    MemoryBank bank;
    bank.setText(8, "eight");
    save(bank, true);
    EXPECT_EQ(bytesOf(path("pttxt8.dat")), "eight\r\n");
    EXPECT_EQ(bytesOf(path("pttxt0.dat")), "clip\r\n"); // kept as it was
    EXPECT_TRUE(report.hasPending());
}


TEST_F(MemoryFilesTest, AFailedWriteKeepsTheFormerFileAndGoesOn)
{
    MemoryBank before;
    before.setText(1, "former one");
    before.setText(2, "former two");
    before.setBitmap(1, fixtures::bitmap(10, 10));
    save(before);
    // Kept for comparing after the failed save, which must leave these bytes unchanged.
    const QByteArray formerBitmap = bytesOf(path("ptbmp1.bmp"));

    MemoryBank after;
    after.setText(1, fixtures::text(200000)); // too large for the limit below
    after.setText(2, "new two");
    // Far above the limit at every colour depth: even at one bit per pixel, 300 rows of 40 bytes
    // make 12000.
    after.setBitmap(1, fixtures::bitmap(300, 300));
    QDir(dir.path()).mkdir("pttxt3.dat"); // a folder where a file should go
    after.setText(3, "three");
    {
        // The limit covers just this save. Text 2 fits within 4096 bytes and must be written even
        // though text 1 fails.
        FileSizeLimit limit(4096);
        save(after);
    }
    EXPECT_TRUE(report.hasPending());
    EXPECT_EQ(bytesOf(path("pttxt1.dat")), "former one\r\n");
    EXPECT_EQ(bytesOf(path("ptbmp1.bmp")), formerBitmap);
    EXPECT_EQ(bytesOf(path("pttxt2.dat")), "new two\r\n");
    EXPECT_TRUE(QFileInfo(path("pttxt3.dat")).isDir());
    // Nothing half-written is left behind.
    EXPECT_EQ(filesIn(dir.path()), (QStringList{"ptbmp1.bmp", "pttxt1.dat", "pttxt2.dat"}));
}

TEST_F(MemoryFilesTest, TheFolderIsMadeWhenMissing)
{
    // Two levels are missing here, so the parent folder has to be created as well.
    const QString sub = dir.filePath("data/Pastrel");
    MemoryBank bank;
    bank.setText(1, "x");
    SaveMemoryFiles(sub, false, clipboard, bank, report);
    EXPECT_EQ(bytesOf(sub + "/pttxt1.dat"), "x\r\n");
    EXPECT_FALSE(report.hasPending());
}
} // namespace
