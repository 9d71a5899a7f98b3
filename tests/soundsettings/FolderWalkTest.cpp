// The walk of a real folder: what counts as a sound file or a folder, and slices that end on time.
#include "SoundFixtures.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSet>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {
// Gathers a whole walk into one list: next() appends a slice to items and returns true while more
// remains. The guard stops after about 1000 slices, so a walk that never reports its end gives a
// partial list instead of hanging the test.
QList<FolderItem> walkAll(const QString& folder, bool withFolders)
{
    DiskFolderSource disk;
    std::unique_ptr<FolderWalk> walk = disk.walk(folder, withFolders);
    QList<FolderItem> items;
    for (int guard = 0; walk->next(items, QDeadlineTimer(1000)) && guard < 1000; ++guard) {
    }
    return items;
}

// Returns a set because a directory is read in no fixed order, so tests compare content only.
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
    for (const char* n : {"a.wav", "B.WAV", "c.Wav", "[x].wav", "-a-.wav", "notes.txt", "wav", ".hidden.wav"})
        p.addFile(u"s/"_qs + QString::fromUtf8(n));
    // folder.wav must come back as a folder despite its sound-like ending.
    for (const char* n : {"sub", "folder.wav", ".git", "-a-"})
        p.addFolder(u"s/"_qs + QString::fromUtf8(n));
    // A name ending in .wav is not enough: a fifo would block its reader until a writer came, and
    // /dev/zero never ends. Of the links, only the one leading to a regular file is expected in
    // the result.
    ASSERT_EQ(::mkfifo(QFile::encodeName(d + u"fifo.wav"_qs).constData(), 0600), 0);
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

TEST(FolderWalk, TheRootHasNoParentAndWhatCannotBeReadEndsAtOnce)
{
    EXPECT_FALSE(names(walkAll(u"/"_qs, true), true).contains(u".."_qs));
    // Proves that the root was really listed; an empty result would also pass the check for "..".
    EXPECT_TRUE(names(walkAll(u"/"_qs, true), true).contains(u"tmp"_qs));
    ProgramFolder p;
    p.addFile(u"plain.txt"_qs);
    // One folder doesn't exist and the other is a file; both must end on the first call without
    // even a ".." item.
    for (const QString& folder : {p.path(u"gone/"_qs), p.path(u"plain.txt/"_qs)}) {
        DiskFolderSource disk;
        QList<FolderItem> items;
        EXPECT_FALSE(disk.walk(folder, true)->next(items, QDeadlineTimer(1000))) << folder.toStdString();
        EXPECT_TRUE(items.isEmpty());
    }
}

TEST(FolderWalk, ASliceEndsAtItsDeadlineInAHugeFolder)
{
    // 100,000 files that are no sounds: a filtering iterator would read them all in one call.
    ProgramFolder p;
    const QString d = p.path(u"huge/"_qs);
    // Must come first, since opening a QFile for writing doesn't create its folder.
    p.addFolder(u"huge"_qs);
    for (int i = 0; i < 100000; ++i) {
        QFile f(d + QStringLiteral("n%1.txt").arg(i));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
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
        // Each slice gets a fresh 5 ms. It may add nothing to items, so only the return value
        // tells whether to go on.
        more = walk->next(items, QDeadlineTimer(5));
        longest = qMax(longest, t.elapsed());
        ++slices;
    }
    EXPECT_GT(slices, 1);
    // 5 ms asked; a loaded machine may stretch one entry, never a walk of the whole folder.
    EXPECT_LT(longest, 250);
    EXPECT_TRUE(names(items, false).contains(u"last.wav"_qs));
    EXPECT_EQ(names(items, false).size(), 1);
}
} // namespace
