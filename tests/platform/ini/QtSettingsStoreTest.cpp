/*
 * Checks the settings store against real files in a temporary folder: what it writes, what it
 * reads back, and what bytes are left on disk. Most cases follow one path: put a file, link,
 * folder or FIFO at the ini path, make calls on a store, then compare both the values read and the
 * raw file. The text-only functions are tested apart from the disk, with the one-key form as the
 * measure for the many-key form. The last cases bring in a helper program that writes from other
 * processes, and then the application's own load and save on top of the store.
 */
#include "WaitFor.h"
#include "platform/ini/QtSettingsStore.h"
#include "platform/PlatformError.h"
#include "settings/Settings.h"

#include "core/AppState.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include "LogCapture.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <functional>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Gtest builds a new fixture for each case, so no case sees another's file. The Pastrel folder
// inside the temporary one is not made here: cases that only write rely on the store to create it,
// and cases that plant something at the path make it first.
class QtSettingsStoreTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString ini() const { return dir.filePath(QStringLiteral("Pastrel/Pastrel.ini")); }
};

TEST_F(QtSettingsStoreTest, ValuesStayExactTexts)
{
    // Each text is one a settings format could alter: outer blanks that trimming would eat, quotes
    // and backslashes that unescaping would change, commas that could become a list, line breaks
    // that would end the entry, and marks such as [ ; # that mean something at the start of a
    // line.
    const QString values[] = {
        "", " ", "  lead", "trail  ", "a,b", "0,1,2,98,3,99", "\"quoted\"", "\"", "say \"hi\"", "\\",
        "c:\\windows\\media\\chord.wav", "\\\\server\\share\\a.wav", "ends with backslash\\", "\"\\\"",
        QStringLiteral(u"ＭＳ ゴシック"), QStringLiteral(u" 全角 "), "a=b", "[Section]", ";not a comment", "#nor this",
        "tab\there", "line\nbreak", "cr\ronly", "\r\n", QString(u'\0') + "nul", "\x7f", "@Variant(abc)", "%41",
        "\\x41", "\\n literally", QStringLiteral(u"emoji 😀"),
    };
    {
        QtSettingsStore store(ini());
        // The index is also the key name, so a failure that prints 10 points at K10, the chord.wav
        // path.
        for (int i = 0; i < int(std::size(values)); ++i)
            store.WriteSetting("Sounds", QStringLiteral("K%1").arg(i), values[i]);
    }
    // A second store on the same path, after the first is gone, so the texts have to come from the
    // file and not from anything the writer kept in memory.
    QtSettingsStore again(ini());
    for (int i = 0; i < int(std::size(values)); ++i)
        EXPECT_EQ(again.ReadSetting("Sounds", QStringLiteral("K%1").arg(i)), values[i]) << i;
    // Plain texts stay plain in the file, for whoever reads it by hand.
    const QByteArray file = bytesOf(ini());
    // The doubled backslashes are C++ escapes; the file holds single ones. A value without quotes
    // keeps its backslashes as they are, so \w or \m in a path is not taken for an escape.
    EXPECT_TRUE(file.contains("K10=c:\\windows\\media\\chord.wav\n"));
    EXPECT_TRUE(file.contains("K5=0,1,2,98,3,99\n"));
}

// Three ways to miss, all read as an empty string without an error: no file at all, then, once the
// write has made one, an absent key in a section that exists and a known key under an absent
// section.
TEST_F(QtSettingsStoreTest, MissingFileSectionOrKeyReadsEmpty)
{
    QtSettingsStore store(ini());
    EXPECT_EQ(store.ReadSetting("Settei", "TodayForm"), QString());
    store.WriteSetting("Settei", "TodayForm", "2");
    EXPECT_EQ(store.ReadSetting("Settei", "ToolVis"), QString());
    EXPECT_EQ(store.ReadSetting("Font", "TodayForm"), QString());
    EXPECT_EQ(store.ReadSetting("Settei", "TodayForm"), u"2");
}

TEST_F(QtSettingsStoreTest, HandEditedFilesAreRead)
{
    QDir().mkpath(dir.filePath("Pastrel"));
    // One file with the marks of different editors: a byte order mark, both kinds of line end, and
    // blanks around names and values. The escaped bytes after ChildFontName are the UTF-8 of two
    // full-width letters.
    putBytes(ini(), "\xEF\xBB\xBF; my settings\r\n"
                    "[Settei]\r\n"
                    "  TodayForm = 2  \r\n"
                    "toolbar=3, 98 ,4\r\n"
                    "# comment=1\r\n"
                    "[ Font ]\r\n"
                    "ChildFontName=\xEF\xBC\xAD\xEF\xBC\xB3 Gothic\r\n"
                    "[Sounds]\n"
                    "ProgStart=\"unterminated\n"
                    "ProgEnd=first\n"
                    "ProgEnd=second\n");
    QtSettingsStore store(ini());
    EXPECT_EQ(store.ReadSetting("Settei", "TodayForm"), u"2");
    // Written as toolbar and asked for as ToolBar, so key names match in either case. Blanks are
    // cut at the ends of the value only; those around 98 stay.
    EXPECT_EQ(store.ReadSetting("Settei", "ToolBar"), u"3, 98 ,4");
    EXPECT_EQ(store.ReadSetting("Settei", "# comment"), QString());
    EXPECT_EQ(store.ReadSetting("Font", "ChildFontName"), QStringLiteral(u"ＭＳ Gothic"));
    // An opening quote with no partner does not make a quoted value, so the quote is returned as
    // part of the text.
    EXPECT_EQ(store.ReadSetting("Sounds", "ProgStart"), u"\"unterminated");
    // With a key written twice the first line counts.
    EXPECT_EQ(store.ReadSetting("Sounds", "ProgEnd"), u"first");
}

TEST_F(QtSettingsStoreTest, AWriteChangesOnlyItsOwnLine)
{
    QDir().mkpath(dir.filePath("Pastrel"));
    const QByteArray before = "; kept\r\n[Settei]\r\nTodayForm=1\r\nodd line without equals\r\n\r\n[Position]\nMainTop=15\n";
    putBytes(ini(), before);
    QtSettingsStore store(ini());
    store.WriteSetting("Settei", "TodayForm", "2");
    store.WriteSetting("Settei", "ToolVis", "0");
    store.WriteSetting("Font", "ChildFontSize", "12");
    // TodayForm is changed in place and keeps its CRLF. ToolVis goes after the last filled line of
    // its section, before the blank line, and ends in a plain LF as added lines do. Font did not
    // exist, so it is put at the end after an empty line. The comment and the line without an
    // equals sign come through untouched.
    EXPECT_EQ(bytesOf(ini()), QByteArray("; kept\r\n[Settei]\r\nTodayForm=2\r\nodd line without equals\r\nToolVis=0\n\r\n"
                                           "[Position]\nMainTop=15\n\n[Font]\nChildFontSize=12\n"));
}

// Several keys in one pass give what one key after the other gives, on files with the awkward
// places for a new line: no final line break, a section at the very end, a section twice, a
// byte order mark, names in other cases, a key written twice.
TEST(QtSettingsStoreText, SeveralKeysAtOnceAsOneAfterTheOther)
{
    const QByteArray files[] = {
        "",
        "[Settei]",
        "[Settei]\nToolVis=1",
        "\xEF\xBB\xBF[settei]\r\nTOOLVIS = 1 \r\n\r\n[Font]\n",
        "[Settei]\nA=1\n[Settei]\nToolVis=0\nMainTop=9\n",
        "x\n[Position]\n\n\n[Settei]\n; ToolVis=0\n\n",
        "[Position]\nMainTop=1\n[Font]\nX=1\n[Position]\nMainTop=2",
        "no section=1\nToolVis=0\n",
    };
    // Order matters in this batch: Settei/ToolVis is set to 0 and later, in other case, to 1, so
    // the later entry has to win. New is both a key and a section, and some texts need quoting for
    // their outer blanks, line break or quotes.
    const QList<SettingText> batch = {
        {"Settei", "ToolVis", "0"}, {"Position", "MainTop", " 5 "}, {"Settei", "New", "a\nb"},
        {"New", "K", "1"},          {"settei", "TOOLVIS", "1"},     {"Font", "X", "2"},
        {"Other", "K", "\"q\""},    {"Position", "MainLeft", "7"},
    };
    for (const QByteArray& file : files) {
        QByteArray oneByOne = file;
        // Each result is the input of the next call, which gives the reference that the single
        // pass must match byte for byte.
        for (const SettingText& t : batch)
            oneByOne = QtSettingsStore::withValue(oneByOne, t.section, t.key, t.text);
        const QByteArray atOnce = QtSettingsStore::withValues(file, batch);
        EXPECT_EQ(atOnce, oneByOne) << file.toStdString();

        QList<SettingKey> keys;
        for (const SettingText& t : batch)
            keys << SettingKey{t.section, t.key};
        // Two keys the batch never writes: Missing is in none of the files, and A is only in the
        // one with two Settei sections.
        keys << SettingKey{"Settei", "Missing"} << SettingKey{"Settei", "A"};
        QStringList each;
        for (const SettingKey& k : keys)
            each << QtSettingsStore::valueIn(atOnce, k.section, k.key);
        EXPECT_EQ(QtSettingsStore::valuesIn(atOnce, keys), each) << atOnce.toStdString();
    }
    // The full layout, so that both forms cannot be wrong in the same way. ToolVis=1 becomes
    // TOOLVIS=1, with the spelling of the last write; the unfinished last line gets its line break
    // before MainLeft follows; new sections come in the order the batch first names them.
    EXPECT_EQ(QtSettingsStore::withValues("[Settei]\nToolVis=1\nodd\n\n[Position]\nMainTop=1", batch),
              QByteArray("[Settei]\nTOOLVIS=1\nodd\nNew=\"a\\nb\"\n\n[Position]\nMainTop=\" 5 \"\nMainLeft=7\n"
                         "\n[New]\nK=1\n\n[Font]\nX=2\n\n[Other]\nK=\"\\\"q\\\"\"\n"));
}

TEST_F(QtSettingsStoreTest, GarbageFileNeitherCrashesTheLoadNorBlocksWrites)
{
    QDir().mkpath(dir.filePath("Pastrel"));
    QByteArray junk(64 * 1024, Qt::Uninitialized);
    // A fixed seed, so the random bytes are the same on each run and a failure can be repeated.
    QRandomGenerator rng(1234);
    for (char& c : junk)
        c = char(rng.bounded(256));
    const QByteArray variants[] = {
        junk,
        "[Settei\nTodayForm=@Variant(\\0\\0\\0\\x7f\\0\\0\\0\\x1)\n[Position]\nMainTop=\"\\x\n=\n[]\n[[[\n",
        QByteArray(10000, '['),
        QByteArray(10000, '\n'),
        QByteArray(10000, '"'),
        "[Settei]\nToolBar=" + QByteArray(100000, ',') + "\nTodayForm=9" + QByteArray(400, '9') + "\n",
    };
    for (const QByteArray& v : variants) {
        putBytes(ini(), v);
        QtSettingsStore store(ini());
        AppState s;
        s.soundEvents[0].key = "ProgStart";
        WindowPlace place;
        ASSERT_NO_THROW(place = LoadSettings(store, s, QSizeF(19200, 14400), 9));
        // In the last variant TodayForm is 401 nines, far beyond any integer type, and the load
        // must still end up with a value from 0 to 2.
        EXPECT_TRUE(s.TodayForm >= 0 && s.TodayForm <= 2);
        EXPECT_GT(place.width, 0);
        // The damaged file must still take a new value, and the read after it must find that value
        // in spite of the broken lines around it.
        ASSERT_NO_THROW(store.WriteSetting("Settei", "TodayForm", "1"));
        EXPECT_EQ(store.ReadSetting("Settei", "TodayForm"), u"1");
    }
}

// People keep their dot files in a repository and link them into place: the link stays a
// link and its target is what is read and written, with its own permissions.
TEST_F(QtSettingsStoreTest, ALinkedFileIsFollowed)
{
    QTemporaryDir repo;
    const QString target = repo.filePath("dotfiles/Pastrel.ini");
    // A relative link is resolved from the folder that holds it, so the path to the target is
    // worked out from here.
    const QString folder = QFileInfo(ini()).path();
    QDir().mkpath(folder);
    // In the second pass the link points at nothing: the read gives an empty text and the write
    // has to create the target through the link.
    for (const bool targetThere : {true, false}) {
        QFile::remove(ini());
        QFile::remove(target);
        if (targetThere) {
            putBytes(target, "[Settei]\nKeep=kept\n");
            ::chmod(QFile::encodeName(target).constData(), 0600);
        }
        // Relative, as dot file managers make them.
        ASSERT_EQ(::symlink(QFile::encodeName(QDir(folder).relativeFilePath(target)).constData(),
                            QFile::encodeName(ini()).constData()), 0);
        QtSettingsStore store(ini());
        EXPECT_EQ(store.ReadSetting("Settei", "Keep"), targetThere ? u"kept" : u"");
        store.WriteSetting("Settei", "TodayForm", "2");
        EXPECT_TRUE(QFileInfo(ini()).isSymLink()) << targetThere;
        EXPECT_EQ(store.ReadSetting("Settei", "TodayForm"), u"2") << targetThere;
        EXPECT_TRUE(bytesOf(target).contains("TodayForm=2")) << targetThere;
        if (targetThere) {
            EXPECT_TRUE(bytesOf(target).contains("Keep=kept"));
            // Qt's permission flags use one hex digit per class, hence 0x and not octal. The mask
            // keeps user, group and others and drops the separate owner digit, so a mode of 0600
            // shows as 0x0600.
            EXPECT_EQ(QFileInfo(target).permissions() & 0x0777, QFileDevice::Permissions(0x0600));
        }
        // Hidden and System make the listing include dot files and dangling links, so a lock or
        // temporary file left beside the link would show up.
        EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                  QStringList{"Pastrel.ini"});
    }
}

TEST_F(QtSettingsStoreTest, AFileThatCannotBeReadIsNotReplaced)
{
    // Tests run as root, so the file is made unreadable by being a folder.
    QDir().mkpath(ini());
    QtSettingsStore store(ini());
    // A failed read is silent and gives an empty text; only the write reports the failure by
    // throwing.
    EXPECT_EQ(store.ReadSetting("Settei", "TodayForm"), QString());
    try {
        store.WriteSetting("Settei", "TodayForm", "1");
        ADD_FAILURE() << "no error";
    } catch (const PlatformError& e) {
        // The file and the cause in the program's language.
        EXPECT_TRUE(e.text().contains(ini())) << e.text().toStdString();
        EXPECT_TRUE(e.text().contains(QStringLiteral(u"フォルダ"))) << e.text().toStdString();
    }
    EXPECT_TRUE(QFileInfo(ini()).isDir());
}

// What the user is told, or not told, of the settings file leaves one line naming it; no file
// yet (the first start) leaves none.
TEST_F(QtSettingsStoreTest, AFileThatCannotBeReadOrWrittenIsLoggedOnce)
{
    const struct {
        const char* what;
        std::function<void(const QString& ini)> setUp;
        bool write;
        int lines;
    } cases[] = {
        {"read, a folder in its place", [](const QString& f) { QDir().mkpath(f); }, false, 1},
        {"written, a folder in its place", [](const QString& f) { QDir().mkpath(f); }, true, 1},
        {"written, its folder cannot be made", [](const QString& f) { putBytes(QFileInfo(f).path(), "a file"); }, true, 1},
        {"read, no file yet", nullptr, false, 0},
    };
    for (const auto& c : cases) {
        // A folder of its own for each case, because the set-ups put different things at the same
        // relative paths.
        QTemporaryDir here;
        const QString file = here.filePath(QStringLiteral("Pastrel/Pastrel.ini"));
        if (c.setUp)
            c.setUp(file);
        QtSettingsStore store(file);
        // Starts after the store is built and just before the single call, so the count belongs to
        // that call.
        LogCapture log;
        if (c.write)
            EXPECT_THROW(store.WriteSetting("Settei", "TodayForm", "1"), PlatformError) << c.what;
        else
            EXPECT_EQ(store.ReadSetting("Settei", "TodayForm"), QString()) << c.what;
        const QStringList logged = log.warnings("pastrel.settings");
        EXPECT_EQ(logged.size(), c.lines) << c.what << ": " << log.dump();
        if (c.lines)
            EXPECT_TRUE(!logged.isEmpty() && logged[0].contains(file)) << c.what << ": " << log.dump();
    }
}

// Opening a FIFO normally waits until the other end is opened, and nobody opens it here. A store
// that did so would hang this case, so it has to see what the path is without waiting.
TEST_F(QtSettingsStoreTest, AFifoInThePlaceOfTheFileHoldsNothingUp)
{
    QDir().mkpath(QFileInfo(ini()).absolutePath());
    ASSERT_EQ(::mkfifo(QFile::encodeName(ini()).constData(), 0600), 0);
    QtSettingsStore store(ini());
    EXPECT_EQ(store.ReadSetting("Settei", "TodayForm"), QString());
    EXPECT_THROW(store.WriteSetting("Settei", "TodayForm", "1"), PlatformError);
    EXPECT_FALSE(QFileInfo(ini()).isFile());
}

TEST_F(QtSettingsStoreTest, UnusableNamesAreRefused)
{
    QtSettingsStore store(ini());
    // Written to a line, these names would not read back as themselves: an equals sign ends the
    // key early, a line break splits the entry, and a leading blank is trimmed.
    for (const char* bad : {"", "a=b", "[x]", " lead", "new\nline"})
        EXPECT_THROW(store.WriteSetting("Settei", QString::fromLatin1(bad), "1"), PlatformError) << bad;
    // Several keys at once are written all or none.
    EXPECT_THROW(store.WriteSettings({{"Settei", "TodayForm", "1"}, {"Settei", "a=b", "1"}}), PlatformError);
    // TodayForm was valid and came first in the batch, yet not even the file was made: names are
    // checked before anything is written.
    EXPECT_FALSE(QFile::exists(ini()));
}

// Two copies write their own keys as fast as they can: neither key nor the file may suffer.
TEST_F(QtSettingsStoreTest, CopiesWritingAtOnceNeverCorruptTheFile)
{
    QtSettingsStore store(ini());
    store.WriteSetting("Settei", "Keep", QStringLiteral(u"前から ある"));
    constexpr int kWrites = 200;
    QProcess a, b;
    // The helper takes the file, section, key and number of writes. The two use different
    // sections, but each write renews a file they share, so one could undo the other's key if they
    // did not take turns.
    a.start(QStringLiteral(SETTINGS_HAMMER), {ini(), "Settei", "TodayForm", QString::number(kWrites)});
    b.start(QStringLiteral(SETTINGS_HAMMER), {ini(), "Position", "MainTop", QString::number(kWrites)});
    ASSERT_TRUE(a.waitForStarted() && b.waitForStarted());
    // Reads in between must always see a whole file.
    int reads = 0;
    while (a.state() != QProcess::NotRunning || b.state() != QProcess::NotRunning) {
        EXPECT_EQ(store.ReadSetting("Settei", "Keep"), QStringLiteral(u"前から ある"));
        ++reads;
        // No event loop runs here, so these short waits are what lets QProcess notice an exit and
        // change its state; without them the loop would not end.
        a.waitForFinished(1);
        b.waitForFinished(1);
    }
    ASSERT_EQ(a.exitStatus(), QProcess::NormalExit);
    ASSERT_EQ(b.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(a.exitCode(), 0) << a.readAllStandardError().toStdString();
    EXPECT_EQ(b.exitCode(), 0) << b.readAllStandardError().toStdString();
    // The helper counts from 0, so after 200 writes the last text holds 199. Its outer blanks and
    // quotes send each write through the quoting.
    EXPECT_EQ(store.ReadSetting("Settei", "TodayForm"), QStringLiteral(" value %1, \"TodayForm\" ").arg(kWrites - 1));
    EXPECT_EQ(store.ReadSetting("Position", "MainTop"), QStringLiteral(" value %1, \"MainTop\" ").arg(kWrites - 1));
    EXPECT_EQ(store.ReadSetting("Settei", "Keep"), QStringLiteral(u"前から ある"));
    EXPECT_EQ(bytesOf(ini()).count("TodayForm="), 1);
    EXPECT_FALSE(QFile::exists(ini() + ".lock"));
    // At least one read must have run before both writers were seen to end, or the check inside
    // the loop proved nothing.
    EXPECT_GT(reads, 0);
}

// A copy killed while it writes may leave its lock and a half-made file behind; neither may
// block or spoil the next write.
TEST_F(QtSettingsStoreTest, AWriterKilledMidWriteLeavesAWholeFile)
{
    QtSettingsStore store(ini());
    store.WriteSetting("Settei", "Keep", "kept");
    for (int round = 0; round < 5; ++round) {
        QProcess writer;
        // So many writes that the helper is still busy when it is killed.
        writer.start(QStringLiteral(SETTINGS_HAMMER), {ini(), "Settei", "TodayForm", "1000000"});
        ASSERT_TRUE(writer.waitForStarted());
        // Killed in the middle of its writes, once it has surely begun them (a loaded machine
        // may take a while to start it).
        ASSERT_TRUE(waitFor([&] { return store.ReadSetting("Settei", "TodayForm").startsWith(" value "); }, 10000));
        // Waits 10, 30, 50, 70 and 90 ms over the five rounds, so the kills fall at different
        // points of a write.
        QThread::msleep(10 + 20 * round);
        writer.kill(); // SIGKILL
        ASSERT_TRUE(writer.waitForFinished(10000));
        EXPECT_EQ(store.ReadSetting("Settei", "Keep"), u"kept") << round;
        ASSERT_NO_THROW(store.WriteSetting("Position", "MainTop", QString::number(round)));
        EXPECT_EQ(store.ReadSetting("Position", "MainTop"), QString::number(round));
        EXPECT_TRUE(store.ReadSetting("Settei", "TodayForm").startsWith(" value ")) << round;
    }
}

TEST_F(QtSettingsStoreTest, SaveThenLoadThroughTheFile)
{
    QtSettingsStore store(ini());
    AppState s;
    s.TodayForm = 1;
    s.SoundSwitch = false;
    SaveSettings(store, s, WindowPlace{2250, 3000.5, 8205, 4155, 0});
    WriteFontSpec(store, FontRole::Display, FontSpec{QStringLiteral(u" ＭＳ 明朝"), 11, true, true, false, false, 0x80000008u});
    // Stored after the save, so this order is the one loaded; its fourth number is checked below
    // as toolbarOrder[3].
    store.WriteSetting("Settei", "ToolBar", "3,98,4,99");
    AppState next;
    QtSettingsStore reopened(ini());
    const WindowPlace p = LoadSettings(reopened, next, QSizeF(19200, 14400), 9);
    EXPECT_EQ(p, (WindowPlace{2250, 3000.5, 8205, 4155, 0}));
    EXPECT_EQ(next.TodayForm, 1);
    EXPECT_FALSE(next.SoundSwitch);
    // The name was stored with a leading blank, which is gone after the load.
    EXPECT_EQ(next.displayFont.name, QStringLiteral(u"ＭＳ 明朝"));
    EXPECT_EQ(next.displayFont.color, 0x80000008u);
    EXPECT_EQ(next.toolbarOrder[3], 99);
}
} // namespace
