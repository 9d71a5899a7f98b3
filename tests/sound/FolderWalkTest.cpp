// The walk of a real folder: what counts as a sound file or a folder, and slices that end on time.
#include "SoundFixtures.h"

#include "platform/posix/ByteText.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSet>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {
// Walks real folders made on disk and checks which entries come back, what error is told and how
// long a slice takes. A walk is obtained from the disk source for a path, with or without folders;
// next() adds entries to the list and is called again while it returns true, and error() is read
// afterwards. This helper joins the slices into one list, with a cap of 1000 rounds so that a walk
// that never finishes cannot hang the test.
QList<FolderItem> walkAll(const QString& folder, bool withFolders)
{
    DiskFolderSource disk;
    std::unique_ptr<FolderWalk> walk = disk.walk(folder, withFolders);
    QList<FolderItem> items;
    for (int guard = 0; walk->next(items, QDeadlineTimer(1000)) && guard < 1000; ++guard) {
    }
    return items;
}

// Picks either the folders or the files. A set makes the comparisons independent of the order in
// which the file system returns entries.
QSet<QString> names(const QList<FolderItem>& items, bool folders)
{
    QSet<QString> n;
    for (const FolderItem& i : items)
        if (i.isFolder == folders)
            n << i.name;
    return n;
}

TEST(FolderWalk, TakesPlainSoundFilesOfAnyCaseAndFoldersThatAreNotHidden)
{
    ProgramFolder p;
    const QString d = p.path(u"s/"_qs);
    // The near misses are a name without a dot, a hidden sound file and another extension.
    // Brackets and dashes in a name must not matter.
    for (const char* n : {"a.wav", "B.WAV", "c.Wav", "[x].wav", "-a-.wav", "notes.txt", "wav", ".hidden.wav"})
        p.addFile(u"s/"_qs + QString::fromUtf8(n));
    // A folder whose name ends in .wav must be listed as a folder and never as a sound.
    for (const char* n : {"sub", "folder.wav", ".git", "-a-"})
        p.addFolder(u"s/"_qs + QString::fromUtf8(n));
    // The name alone would pass, so the type has to decide. Opening a FIFO to read it could block
    // until a writer appears.
    ASSERT_EQ(::mkfifo(QFile::encodeName(d + u"fifo.wav"_qs).constData(), 0600), 0);
    // Links are judged by their target: this one leads to a device and is left out, the one to
    // a.wav counts as a file, and the broken one is dropped.
    ASSERT_TRUE(QFile::link(u"/dev/zero"_qs, d + u"zero.wav"_qs));
    ASSERT_TRUE(QFile::link(d + u"a.wav"_qs, d + u"link.wav"_qs));
    ASSERT_TRUE(QFile::link(d + u"missing.wav"_qs, d + u"broken.wav"_qs));

    const QList<FolderItem> all = walkAll(d, true);
    const QSet<QString> files{u"a.wav"_qs, u"B.WAV"_qs, u"c.Wav"_qs, u"[x].wav"_qs, u"-a-.wav"_qs, u"link.wav"_qs};
    EXPECT_EQ(names(all, false), files);
    EXPECT_EQ(names(all, true), (QSet<QString>{u".."_qs, u"sub"_qs, u"folder.wav"_qs, u"-a-"_qs}));

    // Without folders, only the files.
    const QList<FolderItem> filesOnly = walkAll(d, false);
    EXPECT_EQ(names(filesOnly, false), files);
    EXPECT_TRUE(names(filesOnly, true).isEmpty());
}

TEST(FolderWalk, TheRootHasNoParentAndAFolderThatIsGoneOnlyItsParent)
{
    // Everywhere else a walk with folders includes "..", the way up.
    EXPECT_FALSE(names(walkAll(u"/"_qs, true), true).contains(u".."_qs));
    EXPECT_TRUE(names(walkAll(u"/"_qs, true), true).contains(u"tmp"_qs));
    ProgramFolder p;
    p.addFile(u"plain.txt"_qs);
    ASSERT_EQ(::mkfifo(QFile::encodeName(p.path(u"fifo"_qs)).constData(), 0600), 0);
    // Gone, a file, a FIFO (never waited on): the parent alone, and no error to tell.
    for (const QString& folder : {p.path(u"gone/"_qs), p.path(u"plain.txt/"_qs), p.path(u"fifo/"_qs)}) {
        for (bool withFolders : {true, false}) {
            DiskFolderSource disk;
            std::unique_ptr<FolderWalk> walk = disk.walk(folder, withFolders);
            QList<FolderItem> items;
            // The very first call must already report the end, since there is nothing to continue
            // with.
            EXPECT_FALSE(walk->next(items, QDeadlineTimer(1000))) << folder.toStdString();
            const QList<FolderItem> parent{{u".."_qs, true}};
            EXPECT_EQ(items, withFolders ? parent : QList<FolderItem>());
            EXPECT_EQ(walk->error(), QString());
        }
    }
}

TEST(FolderWalk, AFolderThatCannotBeReadGivesItsParentAndWhy)
{
    ProgramFolder p;
    // The other user must be able to pass through this folder; otherwise access would fail here
    // and not at the locked one.
    ASSERT_EQ(::chmod(QFile::encodeName(p.path(QString())).constData(), 0755), 0);
    p.addWav(u"locked/a.wav"_qs);
    const QString locked = p.path(u"locked/"_qs);
    // The mode is taken away only after the file is inside, as nothing could be added afterwards
    // without root's rights.
    ASSERT_EQ(::chmod(QFile::encodeName(locked).constData(), 0), 0);
    // Declared outside the block so that the results outlive the change of user and are checked
    // after it has ended.
    QList<FolderItem> items, filesOnly;
    QString error, filesOnlyError;
    {
        // Root ignores permission bits, so the walk has to run with ordinary rights. The block
        // limits this to the two walks.
        AsOrdinaryUser user(locked);
        if (!user.works())
            GTEST_SKIP() << "a folder of mode 000 can be read here, even without root's rights";
        DiskFolderSource disk;
        std::unique_ptr<FolderWalk> walk = disk.walk(locked, true);
        EXPECT_FALSE(walk->next(items, QDeadlineTimer(1000)));
        error = walk->error();
        std::unique_ptr<FolderWalk> files = disk.walk(locked, false);
        EXPECT_FALSE(files->next(filesOnly, QDeadlineTimer(1000)));
        filesOnlyError = files->error();
    }
    ::chmod(QFile::encodeName(locked).constData(), 0755);
    // The parent is still offered, so there is a way out of a folder that cannot be read.
    EXPECT_EQ(items, (QList<FolderItem>{{u".."_qs, true}}));
    EXPECT_TRUE(filesOnly.isEmpty());
    // The message names the folder without the trailing slash that the walk was given.
    const QString expected = u"フォルダ「"_qs + p.path(u"locked"_qs) + u"」を読み込めません。アクセスが拒否されました。"_qs;
    EXPECT_EQ(error, expected);
    EXPECT_EQ(filesOnlyError, expected);
}

TEST(FolderWalk, NamesThatAreNotUtf8AreListedByTheirBytes)
{
    ProgramFolder p;
    const QByteArray d = QFile::encodeName(p.path(QString()));
    struct Case {
        const char* what;
        QByteArray bytes;
        bool folder;
    };
    // C0 AF is an overlong form of "/" (0x2F) and must not become a separator. Its literal is
    // split because the following b would otherwise be read as another hex digit.
    const Case cases[] = {
        {"Latin-1", "caf\xE9.wav", false},
        {"Shift-JIS", "\x83\x54\x83\x45\x83\x93\x83\x68.WAV", false}, // サウンド
        {"cut mid-character", "\xE3\x81.wav", false},
        {"overlong slash", "a\xC0\xAF" "b.wav", false},
        {"UTF-8", "\xE9\x9F\xB3.wav", false}, // 音
        {"Latin-1 folder", "r\xE9p", true},
        {"Shift-JIS folder", "\x83\x74\x83\x48\x83\x8B\x83\x5F", true}, // フォルダ
    };
    for (const Case& c : cases) {
        if (c.folder)
            ASSERT_TRUE(makeRawFolder(d + c.bytes)) << c.what;
        else
            ASSERT_TRUE(makeRawFile(d + c.bytes, wavBytes())) << c.what;
    }
    const QList<FolderItem> all = walkAll(p.path(QString()), true);
    for (const Case& c : cases) {
        const auto found = std::find_if(all.begin(), all.end(), [&](const FolderItem& i) {
            // Compared as bytes, since the decoded text of such a name has no ordinary spelling to
            // compare with.
            return i.isFolder == c.folder && ByteText::encode(i.name) == c.bytes;
        });
        EXPECT_NE(found, all.end()) << c.what;
    }
    // Valid UTF-8 reads as the toolkit reads it.
    EXPECT_TRUE(names(all, false).contains(u"音.wav"_qs));

    // A folder by such a name is walked in turn.
    const QString latin1Folder = ByteText::decode(d + "r\xE9p/");
    // Here the decoded path itself is the input: the walk must turn it back into the same raw
    // bytes to open the folder.
    ASSERT_TRUE(makeRawFile(d + "r\xE9p/in\xE9.wav", wavBytes()));
    const QList<FolderItem> inside = walkAll(latin1Folder, true);
    EXPECT_EQ(names(inside, false), QSet<QString>{ByteText::decode("in\xE9.wav")});
}

TEST(FolderWalk, ASliceEndsAtItsDeadlineInAHugeFolder)
{
    // 100,000 files that are no sounds: a filtering iterator would read them all in one call.
    ProgramFolder p;
    const QString d = p.path(u"huge/"_qs);
    p.addFolder(u"huge"_qs);
    for (int i = 0; i < 100000; ++i) {
        // Opening for writing creates the empty file, and the object closes it at the end of each
        // round, so descriptors do not pile up.
        QFile f(d + QStringLiteral("n%1.txt").arg(i));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // Created last, but the file system may return it at any point, so only its presence is
    // checked.
    p.addWav(u"huge/last.wav"_qs);

    DiskFolderSource disk;
    std::unique_ptr<FolderWalk> walk = disk.walk(d, true);
    QList<FolderItem> items;
    int slices = 0;
    qint64 longest = 0;
    bool more = true;
    while (more) {
        QElapsedTimer t;
        t.start();
        // The deadline is built anew for each slice; one kept from the first round would already
        // have expired. The same list is passed each time, so finds from earlier slices remain.
        more = walk->next(items, QDeadlineTimer(5));
        longest = qMax(longest, t.elapsed());
        ++slices;
    }
    // Proves that the deadline really cut the walk; with a single slice the time limit below would
    // say nothing about stopping.
    EXPECT_GT(slices, 1);
    // 5 ms asked; a loaded machine may stretch one entry, never a walk of the whole folder.
    EXPECT_LT(longest, 250);
    EXPECT_TRUE(names(items, false).contains(u"last.wav"_qs));
    EXPECT_EQ(names(items, false).size(), 1);
}
} // namespace
