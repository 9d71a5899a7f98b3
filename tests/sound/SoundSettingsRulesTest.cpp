// The sound dialog's rules without widgets: loading, filling, picking, opening, testing, OK.
#include "MemorySettingsStore.h"
#include "RecordingSoundPlayer.h"
#include "RecordingUi.h"
#include "SoundFixtures.h"
#include "WaitFor.h"

#include "core/SkipReport.h"
#include "sound/SoundSettingsRules.h"

#include <gtest/gtest.h>

namespace {
// Drives SoundSettingsRules directly, with folders, player and messages faked, so that its rules
// show without widgets. The fixture fills an AppState and a map of folder contents, builds the
// rules object in open, and the tests then pick rows, open entries and change events; nameToStore
// tells what OK would store for an event at that moment. The tabbed style and the classic folder
// browser share these rules but list different things. Later tests deliver a folder one item at a
// time, so that picks fall into an unfinished walk, and two look at folders that are gone or
// cannot be read.
const QString kDir = QStringLiteral("/p/");

class Rules : public ::testing::Test {
protected:
    void SetUp() override
    {
        state.folders.WindowsDir = kDir;
        state.folders.AppDir = kDir;
        // The keys end in a slash. A folder without a key, such as /nowhere/, serves as one that
        // is gone.
        source.content[QStringLiteral("/p/media/")] = {wavItem("chord.wav"), wavItem("tada.wav")};
        source.content[QStringLiteral("/x/")] = {wavItem("a.wav"), wavItem("b.wav"), wavItem("c.wav")};
    }
    // Builds a new rules object from the state as it is now and destroys the one before it, so a
    // reference from an earlier call must not be used after the next.
    SoundSettingsRules& open(SoundDialogStyle style = SoundDialogStyle::Tabbed)
    {
        rules = std::make_unique<SoundSettingsRules>(style, state, source, player, PathStyle::posix());
        // An event without a sound keeps the list that is there. Event 0 has no sound by default,
        // so a first folder has to be entered before it is selected.
        rules->enterFirstFolder();
        rules->selectEvent(0);
        return *rules;
    }
    // Called before open, so that the new rules object starts from the changed name.
    void setSound(int e, const char* name) { state.soundEvents[e].file = QString::fromUtf8(name); }
    QStringList entries() const { return rules->list().texts(); }
    // Row -1 means that nothing is selected, as while a walk has not yet come to the stored file.
    // It gives an empty text here, so entry is not asked for a row that does not exist.
    QString selectedText() const
    {
        return rules->selectedRow() < 0 ? QString() : rules->list().entry(rules->selectedRow()).text();
    }

    AppState state;
    FakeFolderSource source;
    RecordingSoundPlayer player;
    // Declared after the source and the player it is built with, so it is destroyed before them.
    std::unique_ptr<SoundSettingsRules> rules;
};

TEST_F(Rules, OpensOnTheFirstEventInTheMediaFolderWithTheDefaults)
{
    SoundSettingsRules& r = open();
    // Row 0 is the entry for no sound, so the files count from 1: userPicks(2) takes tada.wav
    // here.
    EXPECT_EQ(entries(), (QStringList{u"<なし>"_qs, u"chord.wav"_qs, u"tada.wav"_qs}));
    EXPECT_EQ(r.selectedRow(), 0);
    EXPECT_EQ(r.ListedFolder(), u"/p/media"_qs);
    EXPECT_EQ(r.EventFolder(0), u"/p/media/"_qs);
    EXPECT_TRUE(r.EventFile(0).isEmpty());
    EXPECT_EQ(r.faces(), TestFaces::NoFile);
    // The folder is made current once, in the form that ListedFolder shows. EventFolder gives the
    // same folder with a closing slash, ready to have a file name put behind it.
    EXPECT_EQ(source.madeCurrent, QStringList{u"/p/media"_qs});
    // the default rows split below the program folder
    EXPECT_EQ(r.EventFolder(2), u"/p/media/"_qs);
    EXPECT_EQ(r.EventFile(2), u"chord.wav"_qs);
    EXPECT_FALSE(r.changed());
}

TEST_F(Rules, SelectingEventsFindsTheirFilesAndKeepsTheListForAnEventWithoutSound)
{
    setSound(0, "/x/b.wav");
    SoundSettingsRules& r = open();
    EXPECT_EQ(r.ListedFolder(), u"/x"_qs);
    EXPECT_EQ(selectedText(), u"b.wav"_qs);
    EXPECT_EQ(r.faces(), TestFaces::File);

    // "not" lies in the media folder, yet the list stays on /x at "<なし>"...
    r.selectEvent(1);
    EXPECT_EQ(r.ListedFolder(), u"/x"_qs);
    EXPECT_EQ(r.selectedRow(), 0);
    EXPECT_EQ(r.EventFolder(1), u"/x/"_qs);
    // ...and a file taken from it belongs to /x.
    r.userPicks(3);
    // With row 0 for no sound, row 3 is c.wav. The event was stored as "not"; its folder became
    // /x/ when it took over the list, and the stored name is made from that folder and the pick.
    EXPECT_EQ(r.nameToStore(1), u"/x/c.wav"_qs);

    r.selectEvent(3);
    EXPECT_EQ(r.ListedFolder(), u"/p/media"_qs);
    EXPECT_EQ(selectedText(), u"tada.wav"_qs);
    // Two walks for three events: event 0 lists /x/, event 1 has no sound and keeps that list, and
    // event 3 needs the media folder.
    EXPECT_EQ(source.walked, (QStringList{u"/x/"_qs, u"/p/media/"_qs}));
}

TEST_F(Rules, AStoredFileThatIsGoneLeavesItsEventWithoutSound)
{
    setSound(0, "/x/gone.wav");
    setSound(1, "/nowhere/a.wav");
    SoundSettingsRules& r = open();
    EXPECT_EQ(r.selectedRow(), 0);
    // The walk ended without gone.wav, so merely showing the event changes what OK would store
    // from the old name to "not".
    EXPECT_EQ(r.nameToStore(0), u"not"_qs);
    r.selectEvent(1);
    // A folder that the source does not know still gives the entry for no sound, so there is a row
    // to select.
    EXPECT_EQ(entries(), QStringList{u"<なし>"_qs});
    EXPECT_EQ(r.nameToStore(1), u"not"_qs);
    // Not touched, so kept as stored.
    EXPECT_EQ(r.nameToStore(2), u"/p/media/chord.wav"_qs);
}

TEST_F(Rules, PickRuleOfTheTabbedList)
{
    SoundSettingsRules& r = open();
    r.userPicks(2);
    EXPECT_EQ(r.EventFile(0), u"tada.wav"_qs);
    EXPECT_EQ(r.EventFolder(0), u"/p/media/"_qs);
    EXPECT_EQ(r.faces(), TestFaces::File);
    EXPECT_TRUE(r.changed());
    r.userPicks(0);
    EXPECT_TRUE(r.EventFile(0).isEmpty());
    EXPECT_EQ(r.faces(), TestFaces::NoFile);
    EXPECT_EQ(r.nameToStore(0), u"not"_qs);
}

TEST_F(Rules, OnlyAChangeOfWhatOkStoresCountsAsAChange)
{
    SoundSettingsRules& r = open();
    r.userPicks(0); // "<なし>" again: still "not"
    EXPECT_FALSE(r.changed());
    r.selectEvent(2);
    r.userPicks(1); // chord.wav again
    EXPECT_FALSE(r.changed());
    r.setSoundSwitch(true); // as it was
    EXPECT_FALSE(r.changed());
    r.setSoundSwitch(false);
    EXPECT_TRUE(r.changed());
}

TEST_F(Rules, OkStoresAllFourInRowOrder)
{
    source.content[kDir] = {wavItem("ding.wav")};
    state.SoundSwitch = true;
    SoundSettingsRules& r = open();
    r.userPicks(1); // chord.wav for the start
    r.selectEvent(1);
    r.browsed(u"/p/ding.wav"_qs); // a file directly in the program folder
    EXPECT_EQ(r.EventFile(1), u"ding.wav"_qs);
    r.setSoundSwitch(false); // the tabbed style leaves the switch alone

    MemorySettingsStore store;
    RecordingUi ui;
    SkipReport report(ui);
    r.ok(state, store, report);
    EXPECT_FALSE(report.hasPending());
    // Row 1 lies directly in /p/, the program folder, and is stored as a bare name; the others lie
    // one level deeper and keep their full path. Rows 2 and 3 were not selected in this test, yet
    // they are written too, with their defaults made into full paths.
    const QStringList expected{u"Sounds/ProgStart=/p/media/chord.wav"_qs, u"Sounds/ProgEnd=ding.wav"_qs,
                               u"Sounds/PrintStop=/p/media/chord.wav"_qs, u"Sounds/PrintEnd=/p/media/tada.wav"_qs};
    EXPECT_EQ(store.writes, expected);
    EXPECT_EQ(state.soundEvents[0].file, u"/p/media/chord.wav"_qs);
    EXPECT_EQ(state.soundEvents[1].file, u"ding.wav"_qs);
    EXPECT_TRUE(state.SoundSwitch);
}

TEST_F(Rules, ClassicOkSetsTheSwitchAndAFailedWriteIsReported)
{
    SoundSettingsRules& r = open(SoundDialogStyle::Classic);
    r.setSoundSwitch(false);
    MemorySettingsStore store;
    store.readOnly = true;
    RecordingUi ui;
    SkipReport report(ui);
    r.ok(state, store, report);
    // The failed write does not hold back the switch: the state takes it, and the failure waits in
    // the report.
    EXPECT_FALSE(state.SoundSwitch);
    ASSERT_TRUE(report.hasPending());
    EXPECT_EQ(*report.pending(), u"設定を書き込めません。"_qs);
}

TEST_F(Rules, BrowsingListsTheChosenFolder)
{
    source.content[u"/y/"_qs] = {wavItem("a.wav"), wavItem("B.wav")};
    SoundSettingsRules& r = open();
    // The path is split: its folder replaces the list, and its file is then looked up among the
    // entries of that folder. A file that is not listed there counts as no sound, as the second
    // call shows.
    r.browsed(u"/y/B.wav"_qs);
    EXPECT_EQ(r.ListedFolder(), u"/y"_qs);
    EXPECT_EQ(selectedText(), u"B.wav"_qs); // POSIX keeps the case
    EXPECT_EQ(r.nameToStore(0), u"/y/B.wav"_qs);
    // Not a sound file of that folder: not in the list, so no sound.
    r.browsed(u"/y/readme.txt"_qs);
    EXPECT_EQ(r.selectedRow(), 0);
    EXPECT_EQ(r.nameToStore(0), u"not"_qs);
}

TEST_F(Rules, TestFacesAndTheTimerPlayTheEventSelectedWhenItFires)
{
    state.SoundSwitch = false; // no part in a test
    SoundSettingsRules& r = open();
    EXPECT_FALSE(r.startTest()); // no file
    EXPECT_EQ(r.faces(), TestFaces::NoFile);

    r.selectEvent(2);
    EXPECT_EQ(r.faces(), TestFaces::File);
    // Starting a test only changes the faces. Nothing is played until testTimerFired is called,
    // which is why the event can still change in between.
    ASSERT_TRUE(r.startTest());
    EXPECT_EQ(r.faces(), TestFaces::Playing);
    r.stopPressed();
    EXPECT_EQ(r.faces(), TestFaces::File);
    r.stopPressed(); // the grey stop face does nothing
    EXPECT_EQ(r.faces(), TestFaces::File);

    ASSERT_TRUE(r.startTest());
    r.selectEvent(3);
    r.testTimerFired();
    // The recording player marks a sound that is played with waiting by "(wait)". The test began
    // on event 2 with chord.wav, but event 3 was selected when the timer fired, so tada.wav is
    // heard.
    EXPECT_EQ(player.played, QStringList{u"/p/media/tada.wav (wait)"_qs});
    EXPECT_EQ(r.faces(), TestFaces::File);

    // An event without a file when the timer fires plays nothing.
    ASSERT_TRUE(r.startTest());
    r.selectEvent(0);
    r.testTimerFired();
    EXPECT_EQ(player.played.size(), 1);
    EXPECT_EQ(r.faces(), TestFaces::NoFile);
}

// ---------------------------------------------------------------- classic browser

class Classic : public Rules {
protected:
    // The base runs first and its media listing is then replaced by one that mixes files and
    // folders. Drive a leads to /mnt/a, while drive c has an error text and cannot be opened.
    void SetUp() override
    {
        Rules::SetUp();
        // A folder named "-a-" reads like drive a, a file named "[x].wav" like a folder.
        source.content[u"/p/media/"_qs] = {wavItem("chord.wav"), folderItem(".."),   folderItem("sub"),
                                           wavItem("tada.wav"),  folderItem("-a-"), wavItem("[x].wav")};
        source.content[u"/p/media/sub/"_qs] = {folderItem(".."), wavItem("deep.wav")};
        source.content[u"/p/media/-a-/"_qs] = {folderItem(".."), wavItem("in-a.wav")};
        source.content[u"/p/"_qs] = {folderItem(".."), folderItem("media")};
        source.content[u"/"_qs] = {folderItem("p")};
        source.content[u"/mnt/a/"_qs] = {wavItem("on-a.wav")};
        source.driveLetters = {u"a"_qs, u"c"_qs};
        source.driveFolders[u"a"_qs] = u"/mnt/a"_qs;
        source.driveErrors[u"c"_qs] = u"ドライブの準備ができていません。"_qs;
    }
    // Gives -1 for a text that is not listed and the first row for one that is listed twice. For
    // "[-a-]" that is the folder, as folders stand before drives.
    int rowOf(const QString& text) const { return int(entries().indexOf(text)); }
    // The second "[-a-]" is the drive.
    int driveRow() const { return int(entries().lastIndexOf(u"[-a-]"_qs)); }
};

TEST_F(Classic, BrowserListsFilesThenFoldersThenDrives)
{
    open(SoundDialogStyle::Classic);
    // The source delivers files and folders mixed. The list sorts them by kind and keeps the
    // delivered order within a kind, so "[x].wav" comes after tada.wav and before "[..]".
    EXPECT_EQ(entries(), (QStringList{u"<なし>"_qs, u"chord.wav"_qs, u"tada.wav"_qs, u"[x].wav"_qs, u"[..]"_qs,
                                      u"[sub]"_qs, u"[-a-]"_qs, u"[-a-]"_qs, u"[-c-]"_qs}));
    EXPECT_EQ(rules->selectedRow(), 0);
}

TEST_F(Classic, PickActsByWhatTheEntryIs)
{
    // A relative name counts from the program folder: "/p/" and "media/chord.wav" give the full
    // path that nameToStore returns below.
    setSound(0, "media/chord.wav");
    SoundSettingsRules& r = open(SoundDialogStyle::Classic);
    EXPECT_EQ(selectedText(), u"chord.wav"_qs);
    // Picking a folder or drive only selects its row. The event keeps its sound until open is
    // called for that row.
    for (const QString& opener : {u"[sub]"_qs, u"[..]"_qs, u"[-c-]"_qs}) {
        r.userPicks(rowOf(opener));
        EXPECT_EQ(r.nameToStore(0), u"/p/media/chord.wav"_qs) << opener.toStdString();
    }
    r.userPicks(rowOf(u"[x].wav"_qs)); // a file, whatever its name looks like
    EXPECT_EQ(r.nameToStore(0), u"/p/media/[x].wav"_qs);
    r.userPicks(0);
    EXPECT_EQ(r.nameToStore(0), u"not"_qs);
}

TEST_F(Classic, OpeningFoldersWalksDownAndUpToTheRoot)
{
    setSound(0, "media/chord.wav");
    SoundSettingsRules& r = open(SoundDialogStyle::Classic);
    r.userPicks(rowOf(u"[sub]"_qs));
    r.open(r.selectedRow());
    EXPECT_EQ(r.ListedFolder(), u"/p/media/sub"_qs);
    EXPECT_EQ(entries(), (QStringList{u"<なし>"_qs, u"deep.wav"_qs, u"[..]"_qs, u"[-a-]"_qs, u"[-c-]"_qs}));
    EXPECT_EQ(r.selectedRow(), 0);
    // The event is without a file until one is picked.
    EXPECT_TRUE(r.EventFile(0).isEmpty());
    EXPECT_EQ(r.EventFolder(0), u"/p/media/sub/"_qs);
    EXPECT_TRUE(r.changed());

    r.open(rowOf(u"[..]"_qs));
    EXPECT_EQ(r.ListedFolder(), u"/p/media"_qs);
    r.open(rowOf(u"[..]"_qs));
    EXPECT_EQ(r.ListedFolder(), u"/p"_qs);
    r.open(rowOf(u"[..]"_qs));
    EXPECT_EQ(r.ListedFolder(), u"/"_qs);
    EXPECT_EQ(r.EventFolder(0), u"/"_qs);
    // The listing of the root has no ".." item, so no "[..]" row appears and the walk upwards ends
    // here.
    EXPECT_EQ(entries(), (QStringList{u"<なし>"_qs, u"[p]"_qs, u"[-a-]"_qs, u"[-c-]"_qs}));

    // A folder named like a drive opens as the folder it is.
    r.open(rowOf(u"[p]"_qs));
    r.open(rowOf(u"[media]"_qs));
    r.open(rowOf(u"[-a-]"_qs));
    EXPECT_EQ(r.ListedFolder(), u"/p/media/-a-"_qs);
    // Row 1 is in-a.wav, the first file behind the entry for no sound.
    r.userPicks(1);
    EXPECT_EQ(r.nameToStore(0), u"/p/media/-a-/in-a.wav"_qs);
}

TEST_F(Classic, DrivesOpenAtTheirCurrentFolderOrSayWhyNot)
{
    SoundSettingsRules& r = open(SoundDialogStyle::Classic);
    const QStringList before = entries();
    try {
        // The drive has to fail before anything is replaced: the list, the event's folder and the
        // listed folder are all compared with their old values afterwards.
        r.open(rowOf(u"[-c-]"_qs));
        ADD_FAILURE() << "a drive that cannot be read must throw";
    } catch (const PlatformError& e) {
        EXPECT_EQ(e.text(), u"ドライブの準備ができていません。"_qs);
    }
    EXPECT_EQ(entries(), before);
    EXPECT_EQ(r.EventFolder(0), u"/p/media/"_qs);
    EXPECT_EQ(r.ListedFolder(), u"/p/media"_qs);

    // Here the last "[-a-]" is wanted, the drive, which opens at the folder the source names for
    // it, /mnt/a.
    r.open(driveRow());
    EXPECT_EQ(r.ListedFolder(), u"/mnt/a"_qs);
    EXPECT_EQ(r.EventFolder(0), u"/mnt/a/"_qs);
    EXPECT_EQ(entries().mid(0, 2), (QStringList{u"<なし>"_qs, u"on-a.wav"_qs}));
}

TEST_F(Classic, OpeningAFileTestsItWithoutWaiting)
{
    setSound(0, "media/tada.wav");
    SoundSettingsRules& r = open(SoundDialogStyle::Classic);
    const QStringList before = entries();
    // On a file row open plays the sound instead of entering anything, and test plays it again.
    // Neither entry in the player carries "(wait)", unlike the timed test of the tabbed style.
    r.open(r.selectedRow());
    r.test();
    EXPECT_EQ(player.played, (QStringList{u"/p/media/tada.wav"_qs, u"/p/media/tada.wav"_qs}));
    EXPECT_EQ(entries(), before);
    r.open(0); // "<なし>": nothing
    r.userPicks(0);
    r.test();
    EXPECT_EQ(player.played.size(), 2);
}

// ---------------------------------------------------------------- walks in slices

TEST_F(Rules, AnEventKeepsItsFileUntilTheWalkHasFoundItOrEnded)
{
    // One item per slice leaves the walk unfinished after open: a.wav is in the list, but c.wav is
    // the third item and still to come.
    source.itemsPerSlice = 1;
    setSound(0, "/x/c.wav");
    SoundSettingsRules& r = open();
    ASSERT_TRUE(r.walking());
    EXPECT_EQ(r.selectedRow(), -1);
    EXPECT_EQ(r.nameToStore(0), u"/x/c.wav"_qs); // OK now would keep it
    r.finishWalk();
    EXPECT_EQ(selectedText(), u"c.wav"_qs);

    // The open below replaces the rules object, so from there on only again may be used, not r.
    setSound(0, "/x/gone.wav");
    SoundSettingsRules& again = open();
    EXPECT_EQ(again.nameToStore(0), u"/x/gone.wav"_qs);
    again.finishWalk();
    EXPECT_EQ(again.selectedRow(), 0);
    EXPECT_EQ(again.nameToStore(0), u"not"_qs);
}

TEST_F(Rules, APickDuringTheWalkIsNotUndoneByItsEnd)
{
    source.itemsPerSlice = 1;
    setSound(0, "/x/c.wav");
    SoundSettingsRules& r = open();
    // Row 1 is a.wav, which the first slice has already delivered. Without the pick, the end of
    // the walk would select the stored c.wav.
    r.userPicks(1);
    r.finishWalk();
    EXPECT_EQ(selectedText(), u"a.wav"_qs);
    EXPECT_EQ(r.nameToStore(0), u"/x/a.wav"_qs);
}

TEST_F(Classic, ASelectedFolderStaysSelectedWhileFilesArriveBeforeIt)
{
    source.itemsPerSlice = 1;
    source.content[u"/p/media/"_qs] = {folderItem("sub"), wavItem("one.wav"), wavItem("two.wav"), folderItem("z")};
    SoundSettingsRules& r = open(SoundDialogStyle::Classic);
    // The first slice brings only the folder, so it stands in row 1, with the drives already
    // behind it. one.wav and two.wav are later put in before it and move it to row 3; the
    // selection has to move along, or it would end up on one.wav.
    ASSERT_EQ(entries(), (QStringList{u"<なし>"_qs, u"[sub]"_qs, u"[-a-]"_qs, u"[-c-]"_qs}));
    r.userPicks(1);
    r.finishWalk();
    EXPECT_EQ(selectedText(), u"[sub]"_qs);
    r.open(r.selectedRow());
    EXPECT_EQ(r.ListedFolder(), u"/p/media/sub"_qs);
}

TEST_F(Rules, TheWalkGoesOnByItselfOnTheEventLoop)
{
    source.itemsPerSlice = 1;
    QList<FolderItem> many;
    for (int i = 0; i < 200; ++i)
        many << FolderItem{QStringLiteral("s%1.wav").arg(i), false};
    source.content[u"/x/"_qs] = many;
    setSound(0, "/x/s199.wav");
    SoundSettingsRules& r = open();
    int walkedSlices = 0;
    // Set after open, so slices walked before this line are not counted. With 200 files at one per
    // slice, the limit of 190 below leaves room for them.
    r.onWalked = [&] { ++walkedSlices; };
    ASSERT_TRUE(r.walking());
    ASSERT_TRUE(waitFor([&] { return !r.walking(); }));
    EXPECT_GE(walkedSlices, 190);
    EXPECT_EQ(selectedText(), u"s199.wav"_qs);
}

TEST_F(Rules, AFolderThatIsGoneListsNoSoundAndTheClassicBrowserItsParent)
{
    // The real file system: a folder that is not there and a "folder" that is a file.
    ProgramFolder program;
    program.addFile(QStringLiteral("plain.txt"));
    DiskFolderSource disk;
    state.folders = program.folders;
    // Two ways for a folder to be gone: the first path names none, the second goes through a plain
    // file. Both count as an empty listing, not as an error.
    for (const QString& name : {program.path(u"gone/a.wav"_qs), program.path(u"plain.txt/a.wav"_qs)}) {
        state.soundEvents[0].file = name;
        for (SoundDialogStyle style : {SoundDialogStyle::Tabbed, SoundDialogStyle::Classic}) {
            // Built here and not by open, because open would start the walk before onFolderError
            // could be set.
            SoundSettingsRules r(style, state, disk, player);
            QStringList errors;
            r.onFolderError = [&](const QString& text) { errors << text; };
            r.selectEvent(0);
            r.finishWalk();
            // Linux has no drives: without "[..]" the classic browser would be a dead end.
            const QStringList expected = style == SoundDialogStyle::Classic ? QStringList{u"<なし>"_qs, u"[..]"_qs}
                                                                            : QStringList{u"<なし>"_qs};
            EXPECT_EQ(r.list().texts(), expected) << name.toStdString();
            EXPECT_EQ(r.selectedRow(), 0);
            EXPECT_TRUE(errors.isEmpty());
        }
    }
}

TEST_F(Classic, AFolderThatCannotBeReadIsSaidOnceForEachTimeItIsListed)
{
    source.content[u"/p/media/locked/"_qs] = {folderItem("..")};
    source.folderErrors[u"/p/media/locked/"_qs] = u"フォルダ「/p/media/locked」を読み込めません。"_qs;
    source.content[u"/p/media/"_qs] << folderItem("locked");
    setSound(0, "media/locked/a.wav");
    setSound(1, "media/locked/b.wav");
    rules = std::make_unique<SoundSettingsRules>(SoundDialogStyle::Classic, state, source, player, PathStyle::posix());
    QStringList errors;
    rules->onFolderError = [&](const QString& text) {
        // Said after the rows are in, so the user sees the way out behind the message.
        EXPECT_EQ(entries(), (QStringList{u"<なし>"_qs, u"[..]"_qs, u"[-a-]"_qs, u"[-c-]"_qs}));
        errors << text;
    };
    rules->selectEvent(0);
    EXPECT_EQ(errors, QStringList{u"フォルダ「/p/media/locked」を読み込めません。"_qs});
    rules->selectEvent(1); // the same folder, still listed: nothing more to say
    EXPECT_EQ(errors.size(), 1);
    rules->open(rowOf(u"[..]"_qs));
    EXPECT_EQ(rules->ListedFolder(), u"/p/media"_qs);
    // Going up and entering again makes a new listing of the folder, so the message comes a second
    // time. Changing between two events of the same folder did not list it again.
    rules->open(rowOf(u"[locked]"_qs));
    EXPECT_EQ(errors.size(), 2);
}
} // namespace
