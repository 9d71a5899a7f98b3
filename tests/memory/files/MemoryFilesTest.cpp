/*
 * Checks what saving and loading memories does to real files: a test fills a MemoryBank or a fake
 * clipboard, saves it to a temporary folder, compares the files byte for byte and loads them into
 * a fresh bank. The digit in a file name is the memory's number, with 0 for the clipboard, whose
 * files take part when the option argument is true. A load comes before the save wherever a test
 * is about files being left alone, because the same bank has to pass through both. Problems gather
 * in a SkipReport, and calling its report() hands them to a RecordingUi, so tests look either at
 * hasPending() or at the messages.
 */
#include "memory/MemoryFiles.h"

#include "FakeClipboard.h"
#include "MemoryFixtures.h"
#include "RecordingUi.h"
#include "core/MemoryBank.h"
#include "core/SkipReport.h"
#include "platform/FileSystem.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

#include <csignal>
#include <iostream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {
QStringList filesIn(const QString& dir)
{
    // Hidden and system entries are listed too, so a leftover temporary file, whose name starts
    // with a dot, makes a comparison with an exact list fail. Folders are left out. Sorting lets
    // the result be compared with a literal list.
    QStringList names = QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System);
    names.sort();
    return names;
}
// QImage's equality also compares the pixel format, so both sides must be brought to one format
// first. Alpha is dropped here; samePixels below is the comparison that keeps it.
QImage rgb(const Picture& p) { return p.image().convertToFormat(QImage::Format_RGB32); }

class MemoryFilesTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    FakeClipboard clipboard;
    RecordingUi ui;
    // Members are built in the order they are declared, so ui has to stay above report, which is
    // constructed from it.
    SkipReport report{ui};

    QString path(const char* name) const { return dir.filePath(QLatin1String(name)); }
    // With the default option the clipboard's three files stay out of the save. Failures go into
    // the shared report and add to whatever an earlier save or load of the same test left there.
    void save(const MemoryBank& bank, bool option = false) { SaveMemoryFiles(dir.path(), option, clipboard, bank, report); }
    MemoryBank load(bool option = false)
    {
        // The bank starts empty, so whatever a test finds in the result came from the files. With
        // the option on, the fixture's clipboard is changed as well.
        MemoryBank bank;
        LoadMemoryFiles(dir.path(), option, clipboard, bank, report);
        return bank;
    }
};

TEST_F(MemoryFilesTest, TextsComeBackExactly)
{
    // The texts turn on how their ends are told from the CR LF that saving adds. A lone "\r" is
    // stored as "\r\r\n", and "\r\n\r\n\r\n" grows from 6 to 8 bytes; loading must take off
    // exactly the last two bytes and no other line break.
    const QString texts[] = {
        "ends with a line break\r\n", "\r\n\r\nbegins with empty lines", "\r\n\r\n\r\n", QStringLiteral(u"日本語のテキスト\r\n２行目"),
        "lone\rCR", "ends in CR\r", "\r", "lone\nLF", "ends in LF\n", "x", "\r\r\n\n",
    };
    for (const QString& t : texts) {
        MemoryBank bank;
        bank.setText(4, t);
        // Every round writes the same pttxt4.dat, so a short text such as "x" also has to replace
        // a longer one completely.
        save(bank);
        // The file is the text in the code page and one CR LF, nothing else.
        EXPECT_EQ(bytesOf(path("pttxt4.dat")), t.toLocal8Bit() + "\r\n");
        EXPECT_EQ(load().text(4), t) << t.toStdString();
    }
    EXPECT_FALSE(report.hasPending());
}

TEST(TextFileBytes, FilesNotWrittenByUs)
{
    // At most one CR LF is taken from the end, and a file without one is used whole: "two\r\n\r\n"
    // gives "two\r\n", while a single CR or LF at the end belongs to the text. The last row
    // expects three bytes to become one character, which holds where the code page is UTF-8.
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
    // Looks at all 27 places, nine numbers in three formats, so a file loaded into the wrong
    // number or format would show up as well.
    for (int n = 1; n <= 9; ++n) {
        EXPECT_EQ(back.bitmap(n).isEmpty(), n != 3);
        EXPECT_EQ(back.metafile(n).isEmpty(), n != 9);
        EXPECT_EQ(back.text(n).isEmpty(), n != 1);
    }

    // An empty memory is represented by having no file, so saving an empty bank over the same
    // folder has to delete the three files written above.
    save(MemoryBank());
    EXPECT_TRUE(filesIn(dir.path()).isEmpty());
    EXPECT_FALSE(report.hasPending());
}

TEST_F(MemoryFilesTest, HiddenFilesAreNoMemoryFiles)
{
    // This name differs from memory 1's file only by the leading dot. The load must not take it
    // for that memory, and saving an empty bank, which would delete pttxt1.dat, must leave it
    // alone.
    putBytes(path(".pttxt1.dat"), "hidden\r\n");
    EXPECT_TRUE(load().text(1).isEmpty());
    save(MemoryBank());
    EXPECT_EQ(bytesOf(path(".pttxt1.dat")), "hidden\r\n");
    EXPECT_FALSE(report.hasPending());
}

// The name the writer gives the temporary file of a file while it is being written.
QString temporaryNameOf(const QString& fileName)
{
    QTemporaryDir scratch;
    // The folder is listed while pending is still alive and not yet put in place, when its
    // temporary file is the one entry there. Asking the writer itself for the name keeps the tests
    // in step with its naming. If the list is empty, value(0) gives an empty string after the
    // check has failed.
    FileSystem::PendingFile pending(scratch.filePath(fileName), "x");
    const QStringList names = QDir(scratch.path()).entryList(QDir::Files | QDir::Hidden);
    EXPECT_EQ(names.size(), 1);
    return names.value(0);
}

// What a save killed before its renames left behind goes at the next start, once it is old
// enough not to be another copy's save under way. Only the writer's own temporaries go: the
// user's hidden files of similar names, folders and links stay, and so does anything in
// another folder.
TEST_F(MemoryFilesTest, TemporariesOfAKilledSaveGoAtTheNextStart)
{
    const QString ours = temporaryNameOf("ptbmp3.bmp");
    // The last six characters of a genuine temporary name are reused below, so that those rows are
    // wrong in one respect only: ptbmp10.bmp and Pastrel.ini are not memory files, and the last
    // row lacks the leading dot.
    const QString random = ours.right(6);
    const struct {
        QString name;
        bool old;
        bool removed;
    } cases[] = {
        {ours, true, true},
        {temporaryNameOf("pttxt0.dat"), true, true}, // the clipboard's own file
        {temporaryNameOf("ptwmf9.wmf"), false, false}, // maybe another copy's save right now
        {".pttxt1.dat.README", true, false},
        {".pttxt7.dat.backup", true, false},
        {".ptbmp3.bmp.Ab12Cd", true, false},
        {".ptbmp3.bmp.notes", true, false},
        {".ptbmp3.bmp.pastrel-save-Ab-2Cd", true, false},
        {".ptbmp10.bmp.pastrel-save-" + random, true, false},
        {".Pastrel.ini.pastrel-save-" + random, true, false},
        {"ptbmp3.bmp.pastrel-save-" + random, true, false},
    };
    const QDateTime hourAgo = QDateTime::currentDateTime().addSecs(-3600);
    // The time has to be set after the bytes are written, since writing makes the file young
    // again, and setFileTime needs an open file. ASSERT_TRUE in a lambda leaves just the lambda: a
    // failure is recorded, but the test itself goes on.
    auto age = [&](const QString& p) {
        QFile f(p);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(hourAgo, QFileDevice::FileModificationTime));
    };
    for (const auto& c : cases) {
        putBytes(dir.filePath(c.name), "left over");
        if (c.old)
            age(dir.filePath(c.name));
    }
    // Neither a folder nor a link under such a name is a temporary file of ours.
    const QString folderName = temporaryNameOf("pttxt1.dat"), linkName = temporaryNameOf("pttxt2.dat");
    ASSERT_TRUE(QDir(dir.path()).mkdir(folderName));
    putBytes(path("target"), "kept");
    ASSERT_TRUE(QFile::link(path("target"), dir.filePath(linkName)));
    // Bears the same name as a temporary that must go, and is just as old, but lies one folder
    // deeper, so the folder alone decides that it stays.
    const QString elsewhere = dir.filePath("sub/" + ours);
    putBytes(elsewhere, "another folder's");
    age(elsewhere);
    putBytes(path("pttxt3.dat"), "memory\r\n");

    // This load is the start being tested: it clears the old temporaries and must still read the
    // ordinary memory file lying among them.
    EXPECT_EQ(load().text(3), QStringLiteral("memory"));
    for (const auto& c : cases)
        EXPECT_EQ(QFileInfo::exists(dir.filePath(c.name)), !c.removed) << c.name.toStdString();
    EXPECT_TRUE(QFileInfo(dir.filePath(folderName)).isDir());
    // isSymLink looks at the link itself. An existence check would follow it to the target and say
    // nothing about the link.
    EXPECT_TRUE(QFileInfo(dir.filePath(linkName)).isSymLink());
    EXPECT_EQ(bytesOf(path("target")), "kept");
    EXPECT_EQ(bytesOf(elsewhere), "another folder's");
    EXPECT_FALSE(report.hasPending());
}

// Something other than an ordinary file in a memory file's place. A link may point anywhere
// (a system file, for root): it is never read, and at exit it is replaced by an ordinary file,
// or removed as a link for an empty memory. A FIFO, device or folder is never opened, replaced
// or removed, and the exit says so.
TEST(MemoryFilesInPlace, LinksFifosDevicesAndFoldersAreNeitherReadNorWrittenThrough)
{
    // The link flag selects the expectation further down: a link is replaced or removed without a
    // message, whereas anything else must stay in place and be named in exactly one message. The
    // lambdas capture nothing, as conversion to a plain function pointer requires.
    struct Entry {
        const char* what;
        bool link;
        // Makes the entry at `at`; false where the system does not allow it.
        bool (*make)(const QString& at, const QString& outside);
    };
    const Entry entries[] = {
        {"a link to a file elsewhere", true, [](const QString& at, const QString& o) { return QFile::link(o + "/notes.txt", at); }},
        {"a link to a device", true, [](const QString& at, const QString& o) {
             // Our own device node where one may be made: should the link ever be followed, root
             // would replace that one and not the system's /dev/null.
             const bool own = ::mknod(QFile::encodeName(o + "/null").constData(), S_IFCHR | 0666, makedev(1, 3)) == 0;
             // Making a device node usually needs root. Where mknod fails, the link points to the
             // system's own null device instead, so the case still runs for an ordinary user.
             return QFile::link(own ? o + "/null" : QStringLiteral("/dev/null"), at);
         }},
        {"a dangling link", true, [](const QString& at, const QString& o) { return QFile::link(o + "/gone", at); }},
        {"a link to a folder", true, [](const QString& at, const QString& o) { return QFile::link(o + "/folder", at); }},
        {"a FIFO", false, [](const QString& at, const QString&) { return ::mkfifo(QFile::encodeName(at).constData(), 0600) == 0; }},
        {"a device", false, [](const QString& at, const QString&) {
             return ::mknod(QFile::encodeName(at).constData(), S_IFCHR | 0600, makedev(1, 3)) == 0; // as /dev/null
         }},
        {"a folder with a file in it", false, [](const QString& at, const QString&) {
             putBytes(at + "/inside.txt", "inside\r\n");
             // The folder has to come into being together with the file put inside it. Were it not
             // there, this would return false and the case would count as not allowed.
             return QFileInfo(at).isDir();
         }},
    };
    const struct {
        const char* name;
        ClipFormat format;
        int n; // 0: the clipboard's text file, with the option on
    } places[] = {{"pttxt1.dat", kText, 1}, {"ptbmp1.bmp", kBitmap, 1}, {"ptwmf1.wmf", kMetafile, 1}, {"pttxt0.dat", kText, 0}};

    for (const Entry& e : entries) {
        // Each of the seven entries is tried in four places, with the memory full and empty, which
        // makes 56 combinations. Each one gets new folders, so nothing carries over from one to
        // the next.
        for (const auto& slot : places) {
            for (const bool full : {true, false}) {
                const std::string what = std::string(e.what) + " as " + slot.name + (full ? ", memory full" : ", memory empty");
                QTemporaryDir dir, outside;
                const QString at = dir.filePath(QLatin1String(slot.name));
                putBytes(outside.filePath("notes.txt"), "secret notes\r\n");
                // Narrow permissions make a change of mode through a link visible, in addition to
                // a change of content; both are checked at the end of the round.
                QFile::setPermissions(outside.filePath("notes.txt"), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
                QDir(outside.path()).mkdir("folder");
                if (!e.make(at, outside.path())) {
                    std::cout << "skipped, not allowed here: " << what << '\n';
                    continue;
                }
                // lstat describes the entry itself and not what it points to, so it also works for
                // a dangling link. Type and inode are kept to tell later whether the same entry is
                // still there.
                struct stat entryBefore;
                ASSERT_EQ(::lstat(QFile::encodeName(at).constData(), &entryBefore), 0) << what;

                RecordingUi ui;
                SkipReport report(ui);
                FakeClipboard clip;
                clip.text = QStringLiteral("before");
                MemoryBank bank;
                // The option is on for every place, so the clipboard's "before" is emptied even
                // when no clipboard file is read. An ordinary blocking open of the FIFO would wait
                // for a writer, so the load would hang here if it opened one.
                LoadMemoryFiles(dir.path(), true, clip, bank, report);
                // For the clipboard's place a missing text means the entry was not read: the load
                // removed "before" and put nothing in its stead.
                if (slot.n == 0)
                    EXPECT_FALSE(clip.text.has_value()) << what << ": read";
                else
                    EXPECT_TRUE(bank.isEmpty(slot.format, slot.n)) << what << ": read";
                EXPECT_FALSE(report.hasPending()) << what;

                // Stays empty for an empty memory, where there is nothing to write. Otherwise it
                // holds the bytes that must stand in an ordinary file once the link has been
                // replaced.
                QByteArray written;
                if (full) {
                    if (slot.n == 0) {
                        clip.text = QStringLiteral("new clipboard text");
                        written = TextFileBytes(*clip.text);
                    } else if (slot.format == kText) {
                        bank.setText(slot.n, QStringLiteral("new text"));
                        written = TextFileBytes(bank.text(slot.n));
                    } else {
                        bank.setPicture(slot.format, slot.n, slot.format == kBitmap ? fixtures::bitmap(6, 5) : fixtures::wmf(8));
                        written = PictureFileBytes(bank.picture(slot.format, slot.n));
                    }
                }
                // The report was empty after the load, so any message that follows comes from this
                // save alone.
                SaveMemoryFiles(dir.path(), true, clip, bank, report);
                report.report();

                struct stat entryAfter;
                const bool there = ::lstat(QFile::encodeName(at).constData(), &entryAfter) == 0;
                if (e.link) {
                    EXPECT_TRUE(ui.messages.isEmpty()) << what;
                    if (full) {
                        EXPECT_TRUE(there && S_ISREG(entryAfter.st_mode)) << what << ": the link should be an ordinary file now";
                        EXPECT_EQ(bytesOf(at), written) << what;
                    } else {
                        EXPECT_FALSE(there) << what << ": the link of an empty memory should be gone";
                    }
                } else {
                    // The same type and the same inode together show that the entry was neither
                    // removed nor replaced by a new one of its kind.
                    EXPECT_TRUE(there && (entryAfter.st_mode & S_IFMT) == (entryBefore.st_mode & S_IFMT)
                                && entryAfter.st_ino == entryBefore.st_ino)
                        << what << ": replaced or removed";
                    ASSERT_EQ(ui.messages.size(), 1) << what;
                    EXPECT_TRUE(ui.messages[0].text.contains(at)) << what << ": " << ui.messages[0].text.toStdString();
                    if (S_ISDIR(entryBefore.st_mode)) {
                        EXPECT_EQ(bytesOf(at + "/inside.txt"), "inside\r\n") << what;
                    }
                }
                // Nothing went through a link.
                EXPECT_EQ(bytesOf(outside.filePath("notes.txt")), "secret notes\r\n") << what;
                // Qt's permission flags use one hexadecimal digit per class. The mask keeps the
                // current user, the group and the others, leaving out the owner's separate digit;
                // 0x0600 is read and write for the user and nothing for the rest.
                EXPECT_EQ(QFileInfo(outside.filePath("notes.txt")).permissions() & 0x0777, QFileDevice::Permissions(0x0600)) << what;
                EXPECT_FALSE(QFileInfo::exists(outside.filePath("gone"))) << what;
                EXPECT_TRUE(QDir(outside.filePath("folder")).isEmpty()) << what;
                // The first path exists only where our own node could be made, so a failing lstat
                // simply passes over it. The system's device is checked in every round.
                for (const QString& device : {outside.filePath("null"), QStringLiteral("/dev/null")}) {
                    struct stat st;
                    if (::lstat(QFile::encodeName(device).constData(), &st) == 0) {
                        EXPECT_TRUE(S_ISCHR(st.st_mode)) << what << ": " << device.toStdString() << " replaced";
                    }
                }
            }
        }
    }
}

// Bytes that are no text in the code page come back from a load as replacement characters,
// which would be written back as other bytes; a bitmap another program wrote would come back
// in our own form. A memory nobody changed keeps its file as it is, untouched.
TEST_F(MemoryFilesTest, AnUnchangedMemoryKeepsItsFileByteForByte)
{
    // One MiB of pseudo-random bytes from a fixed seed, so each run sees the same data. The 0xFF
    // in front and the character cut short at the end make sure the data is not valid UTF-8,
    // whatever the generator yields, and bring it to 1048578 bytes.
    QByteArray invalid(1 << 20, Qt::Uninitialized);
    QRandomGenerator rng(8);
    for (char& c : invalid)
        c = char(rng.bounded(256));
    invalid[0] = char(0xFF); // never in UTF-8
    invalid.append("\xE6\x97", 2); // a character cut short at the end
    putBytes(path("pttxt3.dat"), invalid);
    // Trailing bytes that our own writer would not write.
    const QByteArray foreignBitmap = PictureFileBytes(fixtures::bitmap(20, 10)) + "written by another program";
    putBytes(path("ptbmp2.bmp"), foreignBitmap);
    putBytes(path("ptwmf4.wmf"), fixtures::wmfBytes(30));
    struct stat before[3];
    const char* names[] = {"pttxt3.dat", "ptbmp2.bmp", "ptwmf4.wmf"};
    for (int i = 0; i < 3; ++i)
        ::stat(QFile::encodeName(path(names[i])).constData(), &before[i]);

    const MemoryBank bank = load();
    ASSERT_FALSE(bank.text(3).isEmpty());
    ASSERT_FALSE(bank.bitmap(2).isEmpty());
    // Both inequalities are preconditions: if writing the loaded content again gave the same
    // bytes, the comparisons after the save could not tell a kept file from a rewritten one.
    ASSERT_NE(TextFileBytes(bank.text(3)), invalid) << "the fixture would not show the fault";
    ASSERT_NE(PictureFileBytes(bank.bitmap(2)), foreignBitmap) << "the fixture would not show the fault";
    // Nothing was set in the bank since it was loaded, and that is what lets the files stay.
    // Setting a memory counts as a change even with equal content, as the first case of the next
    // test shows.
    save(bank);

    EXPECT_FALSE(report.hasPending());
    EXPECT_TRUE(bytesOf(path("pttxt3.dat")) == invalid);
    EXPECT_TRUE(bytesOf(path("ptbmp2.bmp")) == foreignBitmap);
    EXPECT_EQ(bytesOf(path("ptwmf4.wmf")), fixtures::wmfBytes(30));
    // Not even rewritten with the same bytes.
    for (int i = 0; i < 3; ++i) {
        struct stat after;
        ::stat(QFile::encodeName(path(names[i])).constData(), &after);
        // Writing a new file and renaming it into place gives the name another inode, even with
        // identical bytes. An unchanged inode therefore shows that no such replacement took place.
        EXPECT_EQ(after.st_ino, before[i].st_ino) << names[i];
    }
}

TEST_F(MemoryFilesTest, AChangedMemoryOrAFileRewrittenMeanwhileIsWrittenAtExit)
{
    const QByteArray invalid = "\xFF\xFE not text \x80\r\n";
    const QByteArray foreignBitmap = PictureFileBytes(fixtures::bitmap(20, 10)) + "written by another program";
    const struct {
        const char* what;
        void (*change)(MemoryBank& bank, const QString& dir);
        QByteArray (*expectText)(const MemoryBank& bank); // pttxt3.dat afterwards; empty: gone
        // True means the file must equal what PictureFileBytes makes of the bank's bitmap. False
        // means the foreign bytes must still be there or, if the bitmap was cleared, that the file
        // is gone.
        bool bitmapWritten;
    } cases[] = {
        {"the same text set again", [](MemoryBank& b, const QString&) { b.setText(3, QString(b.text(3))); },
         [](const MemoryBank& b) { return TextFileBytes(b.text(3)); }, false},
        {"a new bitmap", [](MemoryBank& b, const QString&) { b.setBitmap(2, fixtures::bitmap(20, 10)); },
         [](const MemoryBank&) { return QByteArray("\xFF\xFE not text \x80\r\n"); }, true},
        {"both cleared", [](MemoryBank& b, const QString&) { b.clear(kText, 3); b.clear(kBitmap, 2); },
         [](const MemoryBank&) { return QByteArray(); }, false},
        {"both files replaced by another copy's exit", [](MemoryBank&, const QString& dir) {
             // The bank is not touched here, but the names now lead to other files than the ones
             // loaded. The reason for keeping a file is then gone, and the exit must write what
             // the bank holds.
             for (const char* name : {"pttxt3.dat", "ptbmp2.bmp"}) {
                 putBytes(dir + "/other", "another copy's\r\n");
                 ::rename(QFile::encodeName(dir + "/other").constData(), QFile::encodeName(dir + "/" + name).constData());
             }
         },
         [](const MemoryBank& b) { return TextFileBytes(b.text(3)); }, true},
        {"both files changed in place", [](MemoryBank&, const QString& dir) {
             for (const char* name : {"pttxt3.dat", "ptbmp2.bmp"}) {
                 // ReadWrite does not truncate, so the first byte is overwritten while inode and
                 // size stay as they were. Apart from the content, the file's times are what gives
                 // the change away.
                 QFile f(dir + "/" + name);
                 f.open(QIODevice::ReadWrite);
                 f.write("X");
                 // Later than the load, also where the clock ticks coarsely.
                 f.setFileTime(QDateTime::currentDateTime().addSecs(2), QFileDevice::FileModificationTime);
             }
         },
         [](const MemoryBank& b) { return TextFileBytes(b.text(3)); }, true},
    };
    for (const auto& c : cases) {
        QTemporaryDir d;
        putBytes(d.filePath("pttxt3.dat"), invalid);
        putBytes(d.filePath("ptbmp2.bmp"), foreignBitmap);
        MemoryBank bank;
        LoadMemoryFiles(d.path(), false, clipboard, bank, report);
        // The change falls between load and save of the same bank, so the save has to judge both
        // the memory and the file on disk against what the load found.
        c.change(bank, d.path());
        SaveMemoryFiles(d.path(), false, clipboard, bank, report);
        EXPECT_FALSE(report.hasPending()) << c.what;
        const QByteArray text = c.expectText(bank);
        EXPECT_EQ(QFileInfo::exists(d.filePath("pttxt3.dat")), !text.isEmpty()) << c.what;
        EXPECT_TRUE(bytesOf(d.filePath("pttxt3.dat")) == text) << c.what;
        if (c.bitmapWritten)
            EXPECT_TRUE(bytesOf(d.filePath("ptbmp2.bmp")) == PictureFileBytes(bank.bitmap(2))) << c.what;
        else if (!bank.bitmap(2).isEmpty())
            EXPECT_TRUE(bytesOf(d.filePath("ptbmp2.bmp")) == foreignBitmap) << c.what;
        else
            EXPECT_FALSE(QFileInfo::exists(d.filePath("ptbmp2.bmp"))) << c.what;
    }
}

struct Damage {
    const char* what;
    QByteArray (*make)(const QByteArray& good);
};

TEST_F(MemoryFilesTest, ADamagedBitmapLeavesOnlyItsMemoryEmpty)
{
    // The offsets count from the start of the file: 10 is where the pixels begin, 18 the width, 22
    // the height and 28 the bits per pixel. The lengths 14 and 54 cut after the file header and
    // after the 40-byte header that follows it, so the second leaves sound headers without any
    // pixels.
    const Damage damages[] = {
        {"truncated at half", [](const QByteArray& g) { return g.left(g.size() / 2); }},
        {"one byte short", [](const QByteArray& g) { return g.left(g.size() - 1); }},
        {"headers only", [](const QByteArray& g) { return g.left(54); }},
        {"file header only", [](const QByteArray& g) { return g.left(14); }},
        {"empty", [](const QByteArray&) { return QByteArray(); }},
        {"not a bitmap", [](const QByteArray&) { return QByteArray("GIF89a not at all a bitmap, but long enough to look"); }},
        {"huge width", [](const QByteArray& g) { QByteArray d = g; qToLittleEndian<qint32>(0x7FFFFFFF, d.data() + 18); return d; }},
        {"huge width and height", [](const QByteArray& g) {
             // Width times height comes to just under 2^62, and at 32 bits a pixel the size in
             // bits exceeds 2^64. A size check that simply multiplied in 64 bits would wrap round.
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
    MemoryBank bank;
    for (int n = 1; n <= 9; ++n) {
        bank.setText(n, QStringLiteral("text %1").arg(n));
        bank.setBitmap(n, fixtures::bitmap(40, 30, n));
        bank.setMetafile(n, fixtures::wmf(10, n));
    }
    save(bank);
    const QByteArray good = bytesOf(path("ptbmp3.bmp"));
    for (const Damage& d : damages) {
        // Each damage starts from the good bytes, so they do not add up from round to round. The
        // separate ui and report let every damage be checked for exactly one message, the empty
        // file included.
        putBytes(path("ptbmp3.bmp"), d.make(good));
        RecordingUi loadUi;
        SkipReport loadReport(loadUi);
        MemoryBank back;
        LoadMemoryFiles(dir.path(), false, clipboard, back, loadReport);
        loadReport.report();
        EXPECT_TRUE(back.bitmap(3).isEmpty()) << d.what;
        EXPECT_EQ(loadUi.messages.size(), 1) << d.what;
        // The other memories are compared in full in each round: all nine texts, all nine
        // metafiles for presence, and the eight bitmaps besides number 3.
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
    // The indexed and the mono image pass through the writer and the reader. The loaded picture is
    // compared in RGB32, so a palette read wrongly shows as wrong colours.
    QImage indexed = fixtures::image(17, 3, 2).convertToFormat(QImage::Format_Indexed8);
    QImage mono = fixtures::image(13, 7, 3).convertToFormat(QImage::Format_Mono);
    QByteArray td = PictureFileBytes(Picture::fromImage(topDown));
    // Flip to top-down by hand: negative height, rows reversed.
    const qint32 h = qFromLittleEndian<qint32>(td.constData() + 22);
    qToLittleEndian<qint32>(-h, td.data() + 22);
    const quint32 off = qFromLittleEndian<quint32>(td.constData() + 10);
    // BMP rows are padded to a multiple of four bytes. Nine pixels of 24 bits take 27 bytes, and
    // (216 + 31) / 32 * 4 gives 28.
    const int stride = (9 * 24 + 31) / 32 * 4;
    // The rows are copied first because td is overwritten in the loop while they are still needed.
    // With five rows, row 0 receives the stored row 4, row 1 the stored row 3, and so on.
    QByteArray rows = td.mid(off);
    for (int y = 0; y < h; ++y)
        td.replace(off + y * stride, stride, rows.mid((h - 1 - y) * stride, stride));
    EXPECT_EQ(rgb(BitmapFromFileBytes(td)), topDown);
    EXPECT_EQ(rgb(BitmapFromFileBytes(PictureFileBytes(Picture::fromImage(indexed)))), indexed.convertToFormat(QImage::Format_RGB32));
    EXPECT_EQ(rgb(BitmapFromFileBytes(PictureFileBytes(Picture::fromImage(mono)))), mono.convertToFormat(QImage::Format_RGB32));
}

namespace {
// A bitmap with alpha as a pasted PNG has it: a transparent band whose colour is kept (a
// straight pixel), a half-transparent square, an alpha ramp, and opaque pixels around.
QImage translucentImage(int w, int h, QImage::Format format = QImage::Format_ARGB32)
{
    // At 40 x 40 the transparent band covers columns 0 to 9, the square columns 20 to 39 in rows
    // 10 to 29, and the ramp the bottom row from column 10 on. The band is tested first, so it
    // also wins in the bottom row. In the ramp, column 20 gets alpha 20 * 255 / 39 = 130 and
    // column 39 gets 255.
    QImage img = fixtures::image(w, h, 7).convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < w; ++x) {
            if (x < w / 4)
                line[x] = qRgba(qRed(line[x]), qGreen(line[x]), qBlue(line[x]), 0);
            else if (x >= w / 2 && y >= h / 4 && y < h / 4 + h / 2)
                line[x] = qRgba(200, 40, 90, 128);
            else if (y == h - 1)
                line[x] = qRgba(x * 5, 77, 3, (x * 255) / std::max(1, w - 1));
        }
    }
    // Conversion to a premultiplied format loses the colour of pixels with alpha 0. Callers
    // therefore compare with the image returned here and not with the values set above.
    return img.convertToFormat(format);
}
// Opaque pixels, but in a format that could hold alpha.
QImage opaqueIn(QImage::Format format) { return fixtures::image(23, 9, 4).convertToFormat(format); }
// Indexed colours, one of them half transparent; used by the pixels or only in the table.
QImage indexed(bool useTheTranslucentColour)
{
    // The colour with alpha 100 is entry 3 of the table in both variants. Counting modulo 4
    // reaches it, modulo 3 stops at entry 2, so the two images differ in their pixels but not in
    // their table.
    QImage img(11, 6, QImage::Format_Indexed8);
    // A BMP header holds the resolution, so it is set to a fixed value here: 3780 dots per metre,
    // about 96 per inch.
    img.setDotsPerMeterX(3780);
    img.setDotsPerMeterY(3780);
    img.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255), qRgb(10, 200, 30), qRgba(90, 60, 250, 100)});
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            img.setPixel(x, y, useTheTranslucentColour ? uint((x + y) % 4) : uint((x + y) % 3));
    return img;
}
// What Qt's own BMP writer makes of it: the files every earlier version wrote.
QByteArray qtBmp(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return bytes;
}
QImage straight(const QImage& image) { return image.convertToFormat(QImage::Format_ARGB32); }
// Equal pixels, alpha included, compared straight; says where they first differ.
::testing::AssertionResult samePixels(const QImage& got, const QImage& want)
{
    // Bringing both sides to straight ARGB32 allows a premultiplied or indexed source to be
    // compared with whatever format the load returns. A size mismatch must end the comparison
    // first, since the loops run over the size of one image only.
    const QImage a = straight(got), b = straight(want);
    if (a.size() != b.size())
        return ::testing::AssertionFailure() << "size " << a.width() << "x" << a.height();
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                return ::testing::AssertionFailure() << "at " << x << "," << y << std::hex << ": " << a.pixel(x, y)
                                                     << " for " << b.pixel(x, y);
    return ::testing::AssertionSuccess();
}
} // namespace

// A bitmap with a pixel that is not fully opaque is written as a 32-bit BMP with an alpha mask
// and comes back pixel for pixel, alpha included; an opaque one (whatever its format) stays
// the very file it was before. Decided by the pixels, not by the format.
TEST_F(MemoryFilesTest, BitmapsKeepTheirAlphaAcrossARestart)
{
    const struct {
        const char* what;
        QImage image;
        bool alpha;
    } cases[] = {
        {"opaque RGB32", fixtures::image(37, 21, 3), false},
        {"ARGB32, every pixel opaque", opaqueIn(QImage::Format_ARGB32), false},
        {"premultiplied ARGB32, every pixel opaque", opaqueIn(QImage::Format_ARGB32_Premultiplied), false},
        {"indexed, its translucent colour unused", indexed(false), false},
        {"ARGB32 with transparent and half-transparent pixels", translucentImage(40, 40), true},
        {"premultiplied ARGB32 with alpha", translucentImage(33, 17, QImage::Format_ARGB32_Premultiplied), true},
        {"RGBA8888 with alpha", translucentImage(5, 3, QImage::Format_RGBA8888), true},
        {"one pixel of alpha 254", [] {
             // The image is 23 x 9, so this is its very last pixel, and it is only one step below
             // opaque. A search that ended early or rounded the alpha would take the picture for
             // opaque.
             QImage i = opaqueIn(QImage::Format_ARGB32);
             i.setPixel(22, 8, qRgba(1, 2, 3, 254));
             return i;
         }(), true},
        {"indexed, its translucent colour used", indexed(true), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MemoryBank bank;
        bank.setBitmap(4, Picture::fromImage(c.image));
        save(bank);
        const QByteArray file = bytesOf(path("ptbmp4.bmp"));
        ASSERT_GT(file.size(), 54);
        // The header's own length, at offset 14, tells the two forms apart: 124 for the one with
        // an alpha mask, 40 for the plain one. The assertion above keeps this read and the next
        // one inside the file.
        const quint32 dibSize = qFromLittleEndian<quint32>(file.constData() + 14);
        const quint16 bpp = qFromLittleEndian<quint16>(file.constData() + 28);
        if (c.alpha) {
            EXPECT_EQ(dibSize, 124u); // BITMAPV5HEADER
            EXPECT_EQ(bpp, 32);
            EXPECT_EQ(qFromLittleEndian<quint32>(file.constData() + 30), 3u); // BI_BITFIELDS
            EXPECT_EQ(qFromLittleEndian<quint32>(file.constData() + 54), 0x00FF0000u); // red
            EXPECT_EQ(qFromLittleEndian<quint32>(file.constData() + 58), 0x0000FF00u); // green
            EXPECT_EQ(qFromLittleEndian<quint32>(file.constData() + 62), 0x000000FFu); // blue
            EXPECT_EQ(qFromLittleEndian<quint32>(file.constData() + 66), 0xFF000000u); // alpha
            EXPECT_EQ(qFromLittleEndian<quint32>(file.constData() + 2), quint32(file.size()));
        } else {
            EXPECT_EQ(dibSize, 40u);
            // Opaque 32-bit images are stored with 24 bits a pixel. The indexed case has a depth
            // of 8 and is left out of this check; the comparison with Qt's own file covers it.
            if (c.image.depth() == 32) {
                EXPECT_EQ(bpp, 24);
            }
            EXPECT_TRUE(file == qtBmp(c.image)) << "not the file an earlier version wrote";
        }
        const MemoryBank back = load();
        ASSERT_TRUE(back.bitmap(4).isBitmap());
        // The pixels decide here too: an ARGB32 image whose every pixel is opaque must come back
        // without an alpha channel, although its source format had one.
        EXPECT_EQ(back.bitmap(4).image().hasAlphaChannel(), c.alpha);
        EXPECT_TRUE(samePixels(back.bitmap(4).image(), c.image));
        EXPECT_FALSE(report.hasPending());
    }

    // The clipboard's bitmap, with the option, the same way.
    clipboard.bitmap = Picture::fromImage(translucentImage(12, 12));
    save(MemoryBank(), true);
    // Loading with the option empties the clipboard before filling it, so the bitmap found
    // afterwards comes from the file and not from the assignment above.
    load(true);
    ASSERT_TRUE(clipboard.bitmap.isBitmap());
    EXPECT_TRUE(samePixels(clipboard.bitmap.image(), translucentImage(12, 12)));
    EXPECT_FALSE(report.hasPending());
}

// Another program (ImageMagick's identify) reads the alpha of what we write.
TEST_F(MemoryFilesTest, ATranslucentBitmapFileOpensWithItsAlphaInAnotherProgram)
{
    const QString identify = QStandardPaths::findExecutable(QStringLiteral("identify"));
    if (identify.isEmpty())
        GTEST_SKIP() << "ImageMagick's identify is not installed";
    const QImage img = translucentImage(40, 40);
    MemoryBank bank;
    bank.setBitmap(4, Picture::fromImage(img));
    save(bank);
    // In order, the points lie in the transparent band, in an opaque part, in the square, at the
    // opaque end of the ramp, in the ramp at alpha 130, and in an opaque part again.
    const QPoint points[] = {{0, 0}, {30, 5}, {30, 15}, {39, 39}, {20, 39}, {15, 20}};
    QString format;
    // One expression per point, each followed by a space, so a single run prints all the values
    // and the output can be split into as many parts as there are points.
    for (const QPoint& p : points)
        format += QStringLiteral("%[hex:p{%1,%2}] ").arg(p.x()).arg(p.y());
    QProcess p;
    p.start(identify, {QStringLiteral("-format"), format, path("ptbmp4.bmp")});
    ASSERT_TRUE(p.waitForFinished(20000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    const QStringList got = QString::fromLatin1(p.readAllStandardOutput()).split(u' ', Qt::SkipEmptyParts);
    ASSERT_EQ(got.size(), std::size(points));
    for (size_t i = 0; i < std::size(points); ++i) {
        // QRgb holds alpha in its top byte, while the expected string has it last, so colour and
        // alpha are formatted separately. The point in the square, 200, 40, 90 with alpha 128,
        // becomes C8285A80, and the ramp at column 20 becomes 644D0382.
        const QRgb px = img.pixel(points[i]);
        // ImageMagick shows a fully transparent pixel without its colour.
        const QString want = qAlpha(px) == 0 ? QStringLiteral("00000000")
                                             : QStringLiteral("%1%2").arg(px & 0xFFFFFF, 6, 16, QLatin1Char('0')).arg(qAlpha(px), 2, 16, QLatin1Char('0')).toUpper();
        EXPECT_EQ(got[i], want) << points[i].x() << "," << points[i].y();
    }
}

// A file that is there but cannot be read is still the user's: the start says why, and an exit
// that did not touch its memory leaves it byte for byte; once the user fills or empties the
// memory, the new content decides. Run as an ordinary user, since root reads files of mode 000.
TEST(UnreadMemoryFiles, StayAsTheyAreUnlessTheirMemoryChanges)
{
    const QByteArray bmp = PictureFileBytes(fixtures::bitmap(40, 30, 1));
    const QByteArray wmf = fixtures::wmfBytes(10, 1);
    // Takes the data by value and returns the changed copy, so calls can be nested and bmp itself
    // stays good. The last argument is the width of the field in bytes.
    const auto patched = [](QByteArray d, int at, quint32 v, int bytes) {
        if (bytes == 2)
            qToLittleEndian<quint16>(quint16(v), d.data() + at);
        else
            qToLittleEndian<quint32>(v, d.data() + at);
        return d;
    };
    // These files fail in different ways: impossible sizes, an unsupported compression, data cut
    // short, or no permission to read. The first claims 65535 x 65535 pixels, nearly 13 GB at
    // three bytes each, with only a small file behind it.
    const struct {
        const char* name;
        QByteArray bytes;
        bool unreadable; // mode 000
    } files[] = {
        {"ptbmp2.bmp", patched(patched(bmp, 18, 65535, 4), 22, 65535, 4), false}, // claims 65535 x 65535
        {"ptbmp4.bmp", patched(bmp, 30, 5, 4), false},                           // PNG compression
        {"ptbmp6.bmp", bmp.left(bmp.size() / 2), false},
        {"ptwmf3.wmf", wmf.left(30), false},
        {"ptwmf5.wmf", wmf, true},
        {"pttxt5.dat", "text\r\n", true},
        {"ptbmp0.bmp", bmp.left(60), false}, // the clipboard's own files
        {"pttxt0.dat", "clip\r\n", true},
    };
    QTemporaryDir dir;
    const auto at = [&](const char* name) { return dir.filePath(QLatin1String(name)); };
    for (const auto& f : files)
        putBytes(at(f.name), f.bytes);
    putBytes(at("pttxt1.dat"), "readable\r\n");
    putBytes(at("ptbmp7.bmp"), bmp.left(100)); // filled during the run
    putBytes(at("ptbmp8.bmp"), bmp.left(100)); // emptied during the run

    QString program = QStringLiteral(STARTEXIT);
    // Memories 7 and 8 are the ones changed during the run, matching the two damaged bitmaps just
    // written. The files in the table belong to memories the run leaves alone.
    QStringList args{dir.path(), "fill", "1", "7", "empty", "1", "8"};
    if (::geteuid() == 0) {
        // As nobody, owning the folder and its files as a user owns theirs.
        const QByteArray path = QFile::encodeName(dir.path());
        // The folder must change hands as well as the files, since creating, renaming and deleting
        // files needs write permission on the folder.
        ASSERT_EQ(::chown(path.constData(), 65534, 65534), 0);
        for (const QString& name : QDir(dir.path()).entryList(QDir::Files))
            ASSERT_EQ(::chown(QFile::encodeName(dir.filePath(name)).constData(), 65534, 65534), 0);
        // The real program moves into the arguments before setpriv takes its place, and "--" ends
        // setpriv's own options so that the rest reaches the helper unchanged.
        args.prepend(program);
        args = QStringList{"--reuid=65534", "--regid=65534", "--clear-groups", "--"} + args;
        program = QStringLiteral("setpriv");
    }
    // Access is taken away last, once all bytes are written and the owner is settled.
    for (const auto& f : files) {
        if (f.unreadable) {
            ASSERT_TRUE(QFile::setPermissions(at(f.name), {}));
        }
    }

    QProcess run;
    run.start(program, args);
    ASSERT_TRUE(run.waitForFinished(60000));
    ASSERT_EQ(run.exitCode(), 0) << run.readAllStandardError().toStdString();
    const QStringList said = QString::fromUtf8(run.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    // One line in total means that the start reports all its unreadable files together and that
    // the exit afterwards has nothing to say.
    ASSERT_EQ(said.size(), 1) << said.join(u'\n').toStdString();
    EXPECT_TRUE(said[0].startsWith(u"start: ")) << said[0].toStdString();

    for (const auto& f : files) {
        // An ordinary user needs the permissions back before the bytes can be compared. The call
        // also fails if the file no longer exists, hence the message.
        EXPECT_TRUE(QFile::setPermissions(at(f.name), QFile::ReadOwner | QFile::WriteOwner)) << f.name << " is gone";
        EXPECT_EQ(bytesOf(at(f.name)), f.bytes) << f.name;
    }
    EXPECT_EQ(bytesOf(at("pttxt1.dat")), "readable\r\n");
    QImage filled;
    EXPECT_TRUE(filled.load(at("ptbmp7.bmp"), "BMP"));
    // The damaged file came from a 40 x 30 bitmap, so a size of 3 x 2 shows that the content
    // filled in during the run was written.
    EXPECT_EQ(filled.size(), QSize(3, 2));
    EXPECT_FALSE(QFileInfo::exists(at("ptbmp8.bmp")));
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
    // Whether reading this entry fails is found out first by calling readAll directly; the check
    // on text 2 below is made only if it did.
    bool unreadable = false;
    try {
        FileSystem::readAll(path("pttxt2.dat"));
    } catch (const PlatformError&) {
        unreadable = true;
    }

    const MemoryBank back = load();
    report.report();
    // Two metafiles are damaged, but a single message is expected: the report combines the
    // failures of one load.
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
    const struct {
        const char* what;
        bool option;
        QList<const char*> files;
        // Whether the clipboard holds each format after the load. It starts with the text
        // "before", so the first row shows it being emptied although there are no files, and the
        // last row shows it surviving although there are.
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
        clip.text = QStringLiteral("before");
        MemoryBank bank;
        LoadMemoryFiles(d.path(), c.option, clip, bank, report);
        EXPECT_EQ(clip.text.has_value(), c.text) << c.what;
        // value_or turns a missing text into an empty one, so this comparison alone could not tell
        // them apart; the line above checks whether there is a text at all.
        EXPECT_EQ(clip.text.value_or(QString()), c.clipText) << c.what;
        EXPECT_EQ(clip.bitmap.isBitmap(), c.bitmap) << c.what;
        EXPECT_EQ(clip.metafile.isMetafile(), c.metafile) << c.what;
        EXPECT_FALSE(report.hasPending()) << c.what;
    }
}

TEST_F(MemoryFilesTest, AnEmptyClipboardTextFileStillGoesOntoTheClipboard)
{
    // The file holds nothing but the closing CR LF and stands for a text that is present but
    // empty. Without the file the clipboard would have no text at all.
    putBytes(path("pttxt0.dat"), "\r\n");
    load(true);
    ASSERT_TRUE(clipboard.text.has_value());
    EXPECT_EQ(*clipboard.text, QString());
}

TEST_F(MemoryFilesTest, ClipboardOptionAtExit)
{
    for (const char* f : {"pttxt0.dat", "ptbmp0.bmp", "ptwmf0.wmf"})
        putBytes(path(f), "stale");

    // Off: the clipboard files are neither written nor deleted.
    clipboard.text = QStringLiteral("on the clipboard");
    // The bank is empty and the clipboard has a text, but with the option off neither may affect
    // the files with number 0.
    save(MemoryBank(), false);
    EXPECT_EQ(bytesOf(path("pttxt0.dat")), "stale");

    // On with all three formats: all three written.
    clipboard.bitmap = fixtures::bitmap(5, 4, 1);
    clipboard.metafile = fixtures::wmf(7, 2);
    save(MemoryBank(), true);
    EXPECT_EQ(bytesOf(path("pttxt0.dat")), "on the clipboard\r\n");
    EXPECT_EQ(rgb(BitmapFromFileBytes(bytesOf(path("ptbmp0.bmp")))), fixtures::image(5, 4, 1));
    EXPECT_EQ(bytesOf(path("ptwmf0.wmf")), fixtures::wmfBytes(7, 2));

    // An empty text and missing pictures delete their files.
    clipboard.text = QString();
    // On saving, an empty text counts like no text and its file goes. Loading does make the
    // distinction, as the test before this one shows.
    clipboard.bitmap = Picture();
    clipboard.metafile = Picture();
    save(MemoryBank(), true);
    EXPECT_TRUE(filesIn(dir.path()).isEmpty());
    EXPECT_FALSE(report.hasPending());
}

TEST_F(MemoryFilesTest, SecretClipboardTextIsNeverStored)
{
    // An earlier text is already stored, so the test also shows that a secret removes the old file
    // and does not merely skip the writing.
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
    clipboard.refuse = true;
    // The bank's files must still be loaded although the clipboard refuses, so memory 7 is filled
    // and the problem is merely reported.
    const MemoryBank back = load(true);
    EXPECT_EQ(back.text(7), u"seven");
    EXPECT_TRUE(report.hasPending());
    report.report();

    MemoryBank bank;
    bank.setText(8, "eight");
    save(bank, true);
    EXPECT_EQ(bytesOf(path("pttxt8.dat")), "eight\r\n");
    // A clipboard that refuses is not the same as an empty one: an empty one would have its file
    // deleted, whereas here its content is unknown and the former file stays.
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
    const QByteArray formerBitmap = bytesOf(path("ptbmp1.bmp"));

    MemoryBank after;
    // Text 1 and the bitmap exceed 4096 bytes, the latter with 300 * 300 * 3 = 270000 bytes of
    // pixels alone, while "new two" needs 9 bytes with its line end. One save thus contains writes
    // that fail and one that must still succeed.
    after.setText(1, fixtures::text(200000)); // too large for the limit below
    after.setText(2, "new two");
    after.setBitmap(1, fixtures::bitmap(300, 300));
    QDir(dir.path()).mkdir("pttxt3.dat"); // a folder where a file should go
    after.setText(3, "three");
    {
        // The limit lives in its own block, so it spans the save and nothing else.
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
    // Neither data nor Pastrel exists yet, so the save has to make both levels of the path.
    const QString sub = dir.filePath("data/Pastrel");
    MemoryBank bank;
    bank.setText(1, "x");
    SaveMemoryFiles(sub, false, clipboard, bank, report);
    EXPECT_EQ(bytesOf(sub + "/pttxt1.dat"), "x\r\n");
    EXPECT_FALSE(report.hasPending());
}
} // namespace
