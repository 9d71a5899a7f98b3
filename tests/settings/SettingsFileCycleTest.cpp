// A start and an exit with the real settings file: how often the file is opened and replaced
// (counted by the kernel, not by the code under test), and a large file of lines the program
// does not know, which must come through byte for byte.
#include "platform/ini/QtSettingsStore.h"
#include "settings/Settings.h"

#include "TestFiles.h"
#include "core/AppState.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace {

const QSizeF kScreen(19200, 14400);

AppState stateWithSoundRows()
{
    AppState s;
    const char* keys[] = {"ProgStart", "ProgEnd", "PrintStop", "PrintEnd"};
    for (int i = 0; i < 4; ++i)
        s.soundEvents[i].key = QString::fromLatin1(keys[i]);
    return s;
}

// Opens of one file of a folder, and new versions put in its place, as the kernel reports them.
class FileWatch {
    // The kernel merges an event into the one before it when they are alike; the closes
    // between the opens keep each open apart.
    static constexpr uint32_t kMask = IN_OPEN | IN_CLOSE | IN_MOVED_TO | IN_CREATE;

public:
    struct Counts {
        int opened = 0;
        int replaced = 0;
        bool operator==(const Counts&) const = default;
    };

    FileWatch(const QString& folder, const QByteArray& name) : name_(name)
    {
        fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (fd_ < 0 || ::inotify_add_watch(fd_, QFile::encodeName(folder).constData(), kMask) < 0)
            ADD_FAILURE() << "no inotify watch on " << folder.toStdString();
    }
    ~FileWatch()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }

    // What happened since the last call.
    Counts take()
    {
        Counts counts;
        alignas(inotify_event) char buf[64 * 1024];
        for (;;) {
            const ssize_t n = ::read(fd_, buf, sizeof buf);
            if (n <= 0)
                break;
            for (ssize_t at = 0; at < n;) {
                const auto* e = reinterpret_cast<const inotify_event*>(buf + at);
                if (e->len > 0 && name_ == e->name) {
                    if (e->mask & IN_OPEN)
                        ++counts.opened;
                    if (e->mask & (IN_MOVED_TO | IN_CREATE))
                        ++counts.replaced;
                }
                at += ssize_t(sizeof(inotify_event) + e->len);
            }
        }
        return counts;
    }

private:
    int fd_ = -1;
    QByteArray name_;
};

std::ostream& operator<<(std::ostream& os, const FileWatch::Counts& c)
{
    return os << "{opened " << c.opened << ", replaced " << c.replaced << "}";
}

class SettingsFileCycleTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString folder() const { return dir.filePath(QStringLiteral("Pastrel")); }
    QString ini() const { return dir.filePath(QStringLiteral("Pastrel/Pastrel.ini")); }
};

// The start reads the file once, the exit and each dialog's OK replace it once; another
// copy's keys written in between are kept.
TEST_F(SettingsFileCycleTest, StartReadsTheFileOnceAndEachSaveRewritesItOnce)
{
    putBytes(ini(), "[Settei]\nTodayForm=1\nToolVis=0\nunknown=kept\n[Position]\nMainTop=2000\n");
    QtSettingsStore store(ini());
    FileWatch watch(folder(), "Pastrel.ini");

    AppState s = stateWithSoundRows();
    const WindowPlace place = LoadSettings(store, s, kScreen, 9);
    EXPECT_EQ(watch.take(), (FileWatch::Counts{1, 0})) << "start";
    EXPECT_EQ(place.top, 2000);
    EXPECT_EQ(s.TodayForm, 1);
    EXPECT_FALSE(s.ToolbarSwitch);

    QtSettingsStore other(ini());
    other.WriteSetting("Settei", "FromTheOtherCopy", "1");
    other.WriteSetting("Settei", "TodayForm", "0");
    watch.take();

    s.TodayForm = 2;
    SaveSettings(store, s, WindowPlace{1600, 1700, 6000, 4000, 0});
    EXPECT_EQ(watch.take(), (FileWatch::Counts{1, 1})) << "exit";

    Options options;
    options.Cyaret = 1;
    WriteOptions(store, options);
    EXPECT_EQ(watch.take(), (FileWatch::Counts{1, 1})) << "a dialog's OK";
    WriteFontSpec(store, FontRole::Print, FontSpec{QStringLiteral("Mono"), 10, false, false, false, false, 0});
    EXPECT_EQ(watch.take(), (FileWatch::Counts{1, 1})) << "the font dialog's OK";

    QtSettingsStore reopened(ini());
    EXPECT_EQ(reopened.ReadSetting("Settei", "FromTheOtherCopy"), u"1");
    EXPECT_EQ(reopened.ReadSetting("Settei", "TodayForm"), u"2"); // the last writer wins
    EXPECT_EQ(reopened.ReadSetting("Settei", "unknown"), u"kept");
    EXPECT_EQ(reopened.ReadSetting("Settei", "Cyaret"), u"1");
    EXPECT_EQ(reopened.ReadSetting("Font", "PrintFontName"), u"Mono");
    EXPECT_EQ(reopened.ReadSetting("Position", "MainLeft"), u"1700");
}

// Many short lines (about 2.5 million): the keys read are the right ones, and after an exit
// and a dialog's OK only the program's own lines differ.
TEST_F(SettingsFileCycleTest, ALargeFileOfUnknownLinesIsKeptByteForByte)
{
    const auto lines = [](const char* format, int count) {
        QByteArray out;
        out.reserve(count * 16);
        for (int i = 0; i < count; ++i)
            out += QByteArray(format).replace("%", QByteArray::number(i)) + '\n';
        return out;
    };
    const QByteArray head = "\xEF\xBB\xBF; \xE8\xA8\xAD\xE5\xAE\x9A\r\n[Other]\n" + lines("k%=v", 600000)
                            + lines("no equals %", 100000) + "[Settei]\r\n" + lines("x%=%\r", 600000);
    const QByteArray middle = "; ToolVis=0\n ToolVisX = 0 \n\t\xE9t\xE9 latin-1\n" + QByteArray("nul \0 byte\n", 11)
                              + "lone\rcr\n" + lines("y%=\"quoted %\"", 300000) + "odd line\n";
    const QByteArray position = "\r\n[Position]\nMainTop=100\n" + lines("p%=%", 300000) + "last of position\n";
    const QByteArray tail = "\n\n[Zzz]\n" + lines("[section %]", 300000) + lines("z% = %", 300000) + "no newline at the end";
    putBytes(ini(), head + "TodayForm=1\r\n" + middle + position + tail);

    QtSettingsStore store(ini());
    AppState s = stateWithSoundRows();
    const WindowPlace place = LoadSettings(store, s, kScreen, 9);
    EXPECT_EQ(place.top, 100);
    EXPECT_EQ(s.TodayForm, 1);
    EXPECT_TRUE(s.ToolbarSwitch); // "; ToolVis=0" and "ToolVisX" are not the key

    s.TodayForm = 2;
    SaveSettings(store, s, WindowPlace{1600, 1700, 6000, 4000, 0});
    WriteOptions(store, Options{0, 1, 0, 0, 0, 0, 0});

    const QByteArray expected =
        head + "TodayForm=2\r\n" + middle + "ToolVis=1\nStatasVis=1\nSoundVis=1\nSecondStart=0\nTitleLogo=1\n"
        + "BotanVis=0\nCyaret=0\nWavPro=0\nPosMemory=0\nPastrel=0\n"
        + QByteArray(position).replace("MainTop=100\n", "MainTop=1600\n")
        + "MainLeft=1700\nMainWidth=6000\nMainHeight=4000\nMainWindowState=0\n" + tail;
    const QByteArray after = bytesOf(ini());
    ASSERT_EQ(after.size(), expected.size());
    EXPECT_TRUE(after == expected);
}

} // namespace
