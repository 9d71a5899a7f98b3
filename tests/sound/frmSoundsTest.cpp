// The sound settings dialog in both styles, with real widgets and events, offscreen.
#include "FakeFileOpenDialog.h"
#include "MemorySettingsStore.h"
#include "RecordingHelp.h"
#include "RecordingSoundPlayer.h"
#include "RecordingUi.h"
#include "SoundFixtures.h"
#include "WaitFor.h"

#include "core/Twips.h"
#include "platform/ini/QtSettingsStore.h"
#include "platform/posix/ByteText.h"
#include "settings/Settings.h"
#include "sound/frmSounds.h"
#include "sound/SoundArt.h"
#include "sound/SoundEvents.h"

#include <QApplication>
#include <QCheckBox>
#include <QAccessible>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {
// Runs the sound settings dialog with real widgets on a program folder on disk, while settings
// store, messages, player, file dialog and help are doubles that record what reaches them. SetUp
// copies the tab control component into the folder and loads it; open sets the style in the state
// and shows a new dialog without blocking, so that a test can send clicks and keys and then read
// the widgets. The dialog's rules object tells what OK would store. Choices reach state and store
// through OK, while Cancel and Esc drop them.
class SoundDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        state.folders = program.folders;
        const QString component = program.path(u"tabctl32.ocx"_qs);
        ASSERT_TRUE(QFile::copy(QString::fromUtf8(TAB_CONTROL_MODULE), component));
        tabControl = LoadTabControl(component);
    }
    // The new dialog is built first and then takes the place of the earlier one, which is
    // destroyed. A reference from an earlier call must not be used after this.
    frmSounds& open(bool classic = false)
    {
        state.options.WavPro = classic ? 1 : 0;
        dlg = std::make_unique<frmSounds>(state, ports, tabControl);
        dlg->show();
        return *dlg;
    }
    QStringList comboTexts() const
    {
        QStringList t;
        for (int i = 0; i < dlg->Combo1()->count(); ++i)
            t << dlg->Combo1()->itemText(i);
        return t;
    }
    // Read from the model and not from the view, so entries scrolled out of sight are included.
    QStringList browserTexts() const
    {
        QStringList t;
        const QAbstractItemModel* m = dlg->List2()->model();
        for (int i = 0; i < m->rowCount(); ++i)
            t << m->index(i, 0).data().toString();
        return t;
    }
    // Gives -1 while no entry is current, as an invalid index does.
    int browserRow() const { return dlg->List2()->currentIndex().row(); }
    // Finds the first entry with exactly this text. If there is none, the failure is recorded and
    // the caller goes on with an invalid index.
    QModelIndex browserIndex(const QString& text) const
    {
        const QAbstractItemModel* m = dlg->List2()->model();
        for (int i = 0; i < m->rowCount(); ++i)
            if (m->index(i, 0).data().toString() == text)
                return m->index(i, 0);
        ADD_FAILURE() << "no entry " << text.toStdString();
        return {};
    }
    // The click goes to the viewport, because an item view takes its mouse events there and
    // visualRect counts in the viewport's coordinates.
    void clickEntry(const QString& text)
    {
        QTest::mouseClick(dlg->List2()->viewport(), Qt::LeftButton, {},
                          dlg->List2()->visualRect(browserIndex(text)).center());
    }
    // The position is worked out once, before the first click, so both clicks land on the same
    // spot even if the first one changes the view.
    void doubleClickEntry(const QString& text)
    {
        const QPoint at = dlg->List2()->visualRect(browserIndex(text)).center();
        QTest::mouseClick(dlg->List2()->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(dlg->List2()->viewport(), Qt::LeftButton, {}, at);
    }
    void doubleClickEvent(QListWidget* list, int row)
    {
        const QPoint at = list->visualItemRect(list->item(row)).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    }
    // Labels without a text, such as those that show pictures, are left out. The tests sort the
    // result, as only the set of texts counts and not the order of the children.
    QStringList labelTexts() const
    {
        QStringList t;
        for (const QLabel* l : dlg->findChildren<QLabel*>())
            if (!l->text().isEmpty())
                t << l->text();
        return t;
    }
    // The pictures are compared as images, because QImage compares by content and QPixmap has no
    // such comparison.
    static bool showsFace(const QLabel* slot, const QPixmap& face)
    {
        return slot->pixmap().toImage() == face.toImage();
    }
    // An empty name gives the media folder itself with its closing slash, which the tests use to
    // put a name chosen at run time behind it.
    QString media(const char* file) const { return program.path(u"media/"_qs) + QString::fromUtf8(file); }

    ProgramFolder program;
    AppState state;
    MemorySettingsStore store;
    RecordingUi ui;
    RecordingSoundPlayer player;
    FakeFileOpenDialog fileOpen;
    RecordingHelp help;
    DiskFolderSource folders;
    // Made from the members above, so it has to stay below them: members are initialized in the
    // order of their declaration.
    SoundDialogPorts ports{store, ui, player, fileOpen, help, folders};
    TabControlFactory tabControl;
    // Declared last and so destroyed first, while the state and the doubles it works with are
    // still there.
    std::unique_ptr<frmSounds> dlg;
};

// ---------------------------------------------------------------- tabbed

TEST_F(SoundDialog, TabbedOpensOnTheFirstEventWithItsTexts)
{
    frmSounds& d = open();
    EXPECT_EQ(d.windowTitle(), u"ｻｳﾝﾄﾞのﾌﾟﾛﾊﾟﾃｨ"_qs);
    ASSERT_EQ(d.SSTab1()->count(), 1);
    EXPECT_EQ(d.SSTab1()->tabText(0), u"ｻｳﾝﾄﾞ"_qs);
    EXPECT_EQ(d.Frame1()->title(), u"ｻｳﾝﾄﾞ"_qs);
    QStringList labels = labelTexts();
    labels.sort();
    QStringList expected{u"音を鳴らす場面(&V):"_qs, u"ｻｳﾝﾄﾞ名(&N):"_qs, u"ﾃｽﾄ:"_qs};
    expected.sort();
    EXPECT_EQ(labels, expected);
    EXPECT_EQ(d.Command(1)->text(), u"OK"_qs);
    EXPECT_EQ(d.Command(2)->text(), u"ｷｬﾝｾﾙ"_qs);
    EXPECT_EQ(d.Command(5)->text(), u"参照(&B)..."_qs);
    EXPECT_EQ(d.Command(6)->text(), u"詳細(&D)..."_qs);
    EXPECT_FALSE(d.Command(6)->isEnabled());
    EXPECT_FALSE(d.Command(1)->isEnabled()); // until a change
    EXPECT_EQ(d.helpContextId(), 6);

    ASSERT_EQ(d.List3()->count(), 4);
    EXPECT_EQ(d.List3()->item(0)->text(), u"プログラムの起動"_qs);
    EXPECT_EQ(d.List3()->item(3)->text(), u"印刷終了"_qs);
    EXPECT_EQ(d.List3()->currentRow(), 0);
    // Only the first entry has a fixed place. The files come in whatever order the disk gives
    // them, so the texts are sorted before they are compared.
    QStringList combo = comboTexts();
    EXPECT_EQ(combo.value(0), u"<なし>"_qs);
    combo.sort();
    EXPECT_EQ(combo, (QStringList{u"<なし>"_qs, u"chord.wav"_qs, u"tada.wav"_qs}));
    EXPECT_EQ(d.Combo1()->currentIndex(), 0);
    EXPECT_FALSE(d.Combo1()->isEditable());
    // No file: the speaker is hidden and both faces grey.
    EXPECT_FALSE(d.Picture2()->isVisible());
    EXPECT_TRUE(showsFace(d.playSlot(), SoundArt::playFace(false)));
    EXPECT_TRUE(showsFace(d.stopSlot(), SoundArt::stopFace(false)));
    EXPECT_FALSE(ui.busy);
    EXPECT_TRUE(ui.messages.isEmpty());
}

TEST_F(SoundDialog, ChoosingAFileAndOkStoresAllFourKeys)
{
    frmSounds& d = open();
    // Down goes from the entry for no sound to the first file. Which of the two sounds that is
    // depends on the disk, so the test goes on with the name that comes up.
    QTest::keyClick(d.Combo1(), Qt::Key_Down);
    const QString chosen = d.Combo1()->currentText();
    ASSERT_TRUE(chosen.endsWith(u".wav"_qs));
    EXPECT_TRUE(d.Command(1)->isEnabled());
    EXPECT_TRUE(d.Picture2()->isVisible());
    EXPECT_TRUE(showsFace(d.playSlot(), SoundArt::playFace(true)));
    EXPECT_TRUE(showsFace(d.stopSlot(), SoundArt::stopFace(false)));

    QTest::mouseClick(d.Command(1), Qt::LeftButton);
    EXPECT_EQ(d.result(), QDialog::Accepted);
    // All four keys are written although only the first event was changed. Event 1 has no sound
    // and stays "not"; the defaults of the last two come out as full paths.
    const QStringList writes{u"Sounds/ProgStart="_qs + media("") + chosen, u"Sounds/ProgEnd=not"_qs,
                             u"Sounds/PrintStop="_qs + media("chord.wav"), u"Sounds/PrintEnd="_qs + media("tada.wav")};
    EXPECT_EQ(store.writes, writes);
    EXPECT_EQ(state.soundEvents[0].file, media("") + chosen);
    EXPECT_EQ(state.soundEvents[2].file, media("chord.wav"));
    EXPECT_FALSE(ui.busy);
}

TEST_F(SoundDialog, BrowseAsksForASoundFileAndListsItsFolder)
{
    program.addWav(u"other/Ding.wav"_qs);
    program.addWav(u"other/dong.wav"_qs);
    frmSounds& d = open();
    // Event 3 has tada.wav from the media folder as its default. The title and the first folder of
    // the file dialog below follow from this row.
    d.List3()->setCurrentRow(3);

    // The file dialog answers in three ways in turn: cancelled, failed, and with a file. The first
    // two must leave the choice as it was.
    fileOpen.cancel = true;
    QTest::mouseClick(d.Command(5), Qt::LeftButton);
    ASSERT_EQ(fileOpen.requests.size(), 1);
    const FileOpenRequest& r = fileOpen.requests.first();
    EXPECT_EQ(r.title, u"ﾌｧｲﾙの参照 - 印刷終了"_qs);
    EXPECT_EQ(r.filter, u"ｻｳﾝﾄﾞﾌｧｲﾙ(*.WAV)|*.wav|すべてのﾌｧｲﾙ (*.*)|*.*"_qs);
    EXPECT_EQ(r.filterIndex, 1);
    EXPECT_EQ(uint32_t(r.options.toInt()), 0x180Cu);
    EXPECT_TRUE(r.fileName.isEmpty());
    EXPECT_EQ(r.initialFolder, program.path(u"media"_qs));
    EXPECT_EQ(r.defaultExt, u"wav"_qs);
    // Cancelled: nothing changed.
    EXPECT_EQ(d.Combo1()->currentText(), u"tada.wav"_qs);
    EXPECT_FALSE(d.Command(1)->isEnabled());

    fileOpen.cancel = false;
    fileOpen.failure = u"ファイルの参照に失敗しました。"_qs;
    QTest::mouseClick(d.Command(5), Qt::LeftButton);
    EXPECT_EQ(ui.texts(), QStringList{u"ファイルの参照に失敗しました。"_qs});
    EXPECT_EQ(d.Combo1()->currentText(), u"tada.wav"_qs);

    fileOpen.failure.reset();
    fileOpen.chosen = program.path(u"other/Ding.wav"_qs);
    QTest::mouseClick(d.Command(5), Qt::LeftButton);
    EXPECT_EQ(d.Combo1()->currentText(), u"Ding.wav"_qs);
    // The entry for no sound and the two files of the other folder, which have replaced the sounds
    // of the media folder.
    EXPECT_EQ(d.Combo1()->count(), 3);
    EXPECT_TRUE(d.Command(1)->isEnabled());
    QTest::mouseClick(d.Command(1), Qt::LeftButton);
    EXPECT_EQ(state.soundEvents[3].file, program.path(u"other/Ding.wav"_qs));
}

TEST_F(SoundDialog, AFileDirectlyInTheProgramFolderIsStoredBare)
{
    program.addWav(u"ding.wav"_qs);
    frmSounds& d = open();
    fileOpen.chosen = program.path(u"ding.wav"_qs);
    QTest::mouseClick(d.Command(5), Qt::LeftButton);
    QTest::mouseClick(d.Command(1), Qt::LeftButton);
    EXPECT_EQ(store.get(u"Sounds"_qs, u"ProgStart"_qs), u"ding.wav"_qs);
}

TEST_F(SoundDialog, TheTestShowsPlayingThenPlaysAndWaits)
{
    state.SoundSwitch = false; // no part in a test
    frmSounds& d = open();
    QTest::mousePress(d.playSlot(), Qt::LeftButton); // no file: grey face
    EXPECT_FALSE(d.testTimer()->isActive());

    d.List3()->setCurrentRow(2);
    ASSERT_TRUE(showsFace(d.playSlot(), SoundArt::playFace(true)));
    QTest::mousePress(d.playSlot(), Qt::RightButton); // any button
    EXPECT_TRUE(d.testTimer()->isActive());
    EXPECT_TRUE(d.testTimer()->isSingleShot());
    EXPECT_EQ(d.testTimer()->interval(), 100);
    EXPECT_TRUE(showsFace(d.playSlot(), SoundArt::playFace(false)));
    EXPECT_TRUE(showsFace(d.stopSlot(), SoundArt::stopFace(true)));
    // The press changes the faces and starts the timer. The sound itself comes only when the 100
    // ms are over.
    EXPECT_TRUE(player.played.isEmpty());
    ASSERT_TRUE(waitFor([&] { return !player.played.isEmpty(); }));
    EXPECT_EQ(player.played, QStringList{media("chord.wav") + u" (wait)"_qs});
    EXPECT_TRUE(showsFace(d.playSlot(), SoundArt::playFace(true)));
    EXPECT_TRUE(showsFace(d.stopSlot(), SoundArt::stopFace(false)));

    // The stop face brings the faces back and leaves the timer running.
    QTest::mousePress(d.playSlot(), Qt::LeftButton);
    QTest::mousePress(d.stopSlot(), Qt::LeftButton);
    EXPECT_TRUE(showsFace(d.playSlot(), SoundArt::playFace(true)));
    EXPECT_TRUE(d.testTimer()->isActive());
    // The stop face did not call the second sound off, so there is one play for each of the two
    // presses on the play face.
    ASSERT_TRUE(waitFor([&] { return player.played.size() == 2; }));
}

TEST_F(SoundDialog, EnterDoubleClickAndTheSpeakerStartATestToo)
{
    frmSounds& d = open();
    QTest::keyClick(d.Combo1(), Qt::Key_Down); // a change: Enter could now press OK
    ASSERT_TRUE(d.Command(1)->isEnabled());
    d.List3()->setCurrentRow(3);
    // Checks that the timer runs and stops it at once. The next way to start is then seen on its
    // own, and no sound is played in between.
    const auto started = [&](const char* how) {
        EXPECT_TRUE(d.testTimer()->isActive()) << how;
        d.testTimer()->stop();
    };
    QTest::keyClick(d.List3(), Qt::Key_Return);
    started("Enter");
    EXPECT_TRUE(d.isVisible()); // consumed: not OK
    doubleClickEvent(d.List3(), 3);
    started("double-click");
    QTest::mouseClick(d.Picture2(), Qt::LeftButton);
    started("speaker");
    EXPECT_EQ(d.List3()->currentRow(), 3);
    EXPECT_TRUE(player.played.isEmpty());
}

TEST_F(SoundDialog, EscOnEveryListedControlCancels)
{
    const struct {
        bool classic;
        const char* control; // object name; "" for the dialog itself
    } cases[] = {
        {false, ""},        {false, "SSTab1"},   {false, "List3"},    {false, "Combo1"},
        {false, "Picture2"}, {false, "Command1"}, {false, "Command2"}, {false, "Command5"},
        {true, ""},         {true, "List1"},     {true, "List2"},     {true, "Check1"},
        {true, "Command1"}, {true, "Command2"},  {true, "Command3"},  {true, "Command4"},
    };
    for (const auto& c : cases) {
        // The events as they stood before this dialog. Event 0 is compared with it after Esc, so
        // the change made in between must not have got through.
        const SoundEventTable before = state.soundEvents;
        frmSounds& d = open(c.classic);
        // A change first, so that OK can take the key and nothing but Esc decides.
        if (c.classic)
            d.Check1()->click();
        else
            QTest::keyClick(d.Combo1(), Qt::Key_Down);
        ASSERT_TRUE(d.Command(1)->isEnabled()) << c.control;
        QWidget* target = *c.control ? d.findChild<QWidget*>(QString::fromUtf8(c.control)) : &d;
        ASSERT_NE(target, nullptr) << c.control;
        target->setFocus();
        QTest::keyClick(target, Qt::Key_Escape);
        EXPECT_EQ(d.result(), QDialog::Rejected) << c.classic << c.control;
        EXPECT_FALSE(d.isVisible()) << c.classic << c.control;
        // One store serves all sixteen rounds, so it stays empty only if no round has written
        // anything.
        EXPECT_TRUE(store.writes.isEmpty()) << c.control;
        EXPECT_EQ(state.soundEvents[0].file, before[0].file);
        EXPECT_TRUE(state.SoundSwitch);
    }
}

TEST_F(SoundDialog, HelpGoesToTheContextOfEachStyleAndAFailureIsShown)
{
    open();
    QTest::keyClick(dlg->List3(), Qt::Key_F1);
    open(true);
    QTest::keyClick(dlg->List2(), Qt::Key_F1);
    QTest::mouseClick(dlg->Command(4), Qt::LeftButton);
    // One request from the tabbed style with context 6, then two from the classic style with
    // context 5, by F1 and by the help button.
    ASSERT_EQ(help.requests.size(), 3);
    EXPECT_EQ(help.requests[0].context, 6);
    EXPECT_EQ(help.requests[1].context, 5);
    EXPECT_EQ(help.requests[2].context, 5);
    EXPECT_EQ(help.requests[2].command, HelpCommand::Context);

    help.failure = u"ヘルプを表示できません。"_qs;
    QTest::mouseClick(dlg->Command(4), Qt::LeftButton);
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages[0].text, u"ヘルプを表示できません。"_qs);
    EXPECT_TRUE(dlg->isVisible());
}

// A style at one font size, with the window size that must come out. At 9.75 points the design's
// measures hold as they are; at 19.5 points they are doubled.
struct LayoutCase {
    double points;
    bool classic;
    double width, height; // inside, twips: the design's margins around the contents
};

TEST_F(SoundDialog, LayoutScalesWithTheFontAndCentres)
{
    const QFont appFont = QApplication::font();
    const LayoutCase cases[] = {
        {9.75, false, 6135 + 120, 4575 + 120}, {9.75, true, 5535 + 240, 2415 + 120},
        {19.5, false, (6135 + 120) * 2, (4575 + 120) * 2}, {19.5, true, (5535 + 240) * 2, (2415 + 120) * 2},
    };
    for (const LayoutCase& c : cases) {
        QFont f = appFont;
        f.setPointSizeF(c.points);
        // Set before open, so that the dialog is laid out with this font from the start.
        QApplication::setFont(f);
        frmSounds& d = open(c.classic);
        const double k = c.points / 9.75;
        // One pixel of difference is allowed, as the dialog may round its parts where this line
        // rounds the sum.
        EXPECT_NEAR(d.width(), Twips::toPixels(c.width), 1) << c.points << c.classic;
        EXPECT_NEAR(d.height(), Twips::toPixels(c.height), 1) << c.points << c.classic;
        // Offscreen there is no frame: centred as it is.
        const QSizeF size(Twips::fromPixels(d.width()), Twips::fromPixels(d.height()));
        // The centre is worked out from the real size in pixels, turned back into twips, so the
        // rounding of width and height does not count against the position.
        EXPECT_EQ(d.pos(), QPoint(Twips::toPixels(CenteredLeft(size.width())), Twips::toPixels(CenteredTop(size.height()))));
        EXPECT_EQ(d.minimumSize(), d.maximumSize()); // fixed
        QListWidget* events = c.classic ? d.List1() : d.List3();
        // Only the 1590 grow with the font and the 150 are added as they are: 1740 twips at 9.75
        // points, 3330 at 19.5.
        EXPECT_EQ(events->height(), Twips::toPixels(1590 * k + 150));
        if (c.classic) {
            EXPECT_EQ(d.List2()->geometry(), QRect(Twips::toPixels(2520 * k), Twips::toPixels(360 * k),
                                                   Twips::toPixels(1815 * k), Twips::toPixels(1590 * k + 150)));
            EXPECT_EQ(d.Command(4)->geometry(), Twips::toPixels(4560 * k, 1680 * k, 975 * k, 375 * k));
        } else {
            EXPECT_EQ(d.SSTab1()->geometry(), Twips::toPixels(120 * k, 120 * k, 6015 * k, 3975 * k));
            EXPECT_EQ(d.Combo1()->width(), Twips::toPixels(2895 * k));
            // The speaker fills its box.
            EXPECT_EQ(d.Picture2()->size(), QSize(Twips::toPixels(975 * k), Twips::toPixels(735 * k)));
            EXPECT_TRUE(d.Picture2()->hasScaledContents());
            // Placed against the tab control's corner, inside the page.
            const QPoint list = d.List3()->mapTo(d.SSTab1(), QPoint(0, 0));
            // The list is not a direct child of the tab control, so its corner is mapped into the
            // control's coordinates before it is compared: 240 by 720 twips, times the scale.
            EXPECT_EQ(list, QPoint(Twips::toPixels(240 * k), Twips::toPixels(720 * k)));
            EXPECT_TRUE(d.List3()->parentWidget()->rect().contains(d.List3()->geometry()));
        }
        // Every label shows its whole text.
        for (const QLabel* l : d.findChildren<QLabel*>()) {
            // The picture labels have no text and are skipped.
            if (!l->text().isEmpty()) {
                EXPECT_GE(l->width(), l->sizeHint().width()) << l->text().toStdString();
            }
        }
    }
    // The application's font outlives this test and would scale the dialogs of the tests that run
    // after it.
    QApplication::setFont(appFont);
}

// ---------------------------------------------------------------- classic

TEST_F(SoundDialog, ClassicOpensWithTheBrowserAndTheSwitch)
{
    program.addFolder(u"media/sub"_qs);
    frmSounds& d = open(true);
    EXPECT_EQ(d.windowTitle(), u"サウンドの設定"_qs);
    QStringList labels = labelTexts();
    labels.sort();
    // The third label is the one that shows the listed folder, so its text is a path.
    QStringList expected{u"音を鳴らす場面(&E):"_qs, u"ｻｳﾝﾄﾞ ﾌｧｲﾙの選択(&F):"_qs, program.path(u"media"_qs)};
    expected.sort();
    EXPECT_EQ(labels, expected);
    EXPECT_EQ(d.Check1()->text(), u"設定を有効にする(&N)"_qs);
    EXPECT_TRUE(d.Check1()->isChecked());
    const char16_t* captions[] = {u"OK", u"ｷｬﾝｾﾙ", u"ﾃｽﾄ(&T)", u"ﾍﾙﾌﾟ(&H)"};
    for (int n = 1; n <= 4; ++n)
        EXPECT_EQ(d.Command(n)->text(), QString::fromUtf16(captions[n - 1]));
    EXPECT_EQ(d.helpContextId(), 5);
    EXPECT_EQ(d.List1()->currentRow(), 0);
    // Row 0 is fixed, rows 1 and 2 are the two sounds, and the folders follow. The groups are
    // compared as sets, because the order within each comes from the disk.
    QStringList entries = browserTexts();
    EXPECT_EQ(entries.value(0), u"<なし>"_qs);
    // Files first, then the folders; no drives on POSIX.
    EXPECT_EQ(QSet<QString>(entries.begin() + 1, entries.begin() + 3), (QSet<QString>{u"chord.wav"_qs, u"tada.wav"_qs}));
    EXPECT_EQ(QSet<QString>(entries.begin() + 3, entries.end()), (QSet<QString>{u"[..]"_qs, u"[sub]"_qs}));
    EXPECT_EQ(browserRow(), 0);
}

TEST_F(SoundDialog, ClassicBrowserWalksFoldersByDoubleClickAndEnter)
{
    program.addWav(u"media/sub/deep.wav"_qs);
    state.soundEvents[0].file = u"media/chord.wav"_qs;
    frmSounds& d = open(true);
    ASSERT_EQ(d.List2()->currentIndex().data().toString(), u"chord.wav"_qs);

    // A click below the last entry leaves the pick shown.
    QTest::mouseClick(d.List2()->viewport(), Qt::LeftButton, {}, QPoint(5, d.List2()->viewport()->height() - 3));
    // Waited for and not checked at once, since the view may put the selection back only after the
    // click has been dealt with.
    EXPECT_TRUE(waitFor([&] { return d.List2()->selectionModel()->isSelected(browserIndex(u"chord.wav"_qs)); }));
    clickEntry(u"[sub]"_qs); // a click on a folder keeps the sound
    EXPECT_EQ(d.rules().nameToStore(0), media("chord.wav"));
    doubleClickEntry(u"[sub]"_qs);
    EXPECT_EQ(d.folderLabel()->text(), program.path(u"media/sub"_qs));
    EXPECT_EQ(browserTexts(), (QStringList{u"<なし>"_qs, u"deep.wav"_qs, u"[..]"_qs}));
    EXPECT_EQ(browserRow(), 0);
    // The single click left chord.wav with the event. Opening the folder drops it until a file is
    // picked there, and this counts as a change that enables OK.
    EXPECT_EQ(d.rules().nameToStore(0), u"not"_qs);
    EXPECT_TRUE(d.Command(1)->isEnabled());

    d.List2()->setCurrentIndex(browserIndex(u"[..]"_qs));
    QTest::keyClick(d.List2(), Qt::Key_Return);
    EXPECT_TRUE(d.isVisible()); // Enter opened; it did not press OK
    EXPECT_EQ(d.folderLabel()->text(), program.path(u"media"_qs));
    // The label has to fit the path it shows now, not the one it had when the dialog was laid out.
    EXPECT_GE(d.folderLabel()->width(), d.folderLabel()->sizeHint().width());

    clickEntry(u"tada.wav"_qs);
    QTest::mouseClick(d.Command(1), Qt::LeftButton);
    EXPECT_EQ(state.soundEvents[0].file, media("tada.wav"));
}

TEST_F(SoundDialog, ClassicTestPlaysWithoutWaitingAndKeepsTheBrowser)
{
    state.SoundSwitch = false;
    frmSounds& d = open(true);
    d.Check1()->click(); // a change, undone: Enter could now press OK
    d.Check1()->click();
    ASSERT_TRUE(d.Command(1)->isEnabled());
    QTest::mouseClick(d.Command(3), Qt::LeftButton); // event 0: no file, nothing
    EXPECT_TRUE(player.played.isEmpty());
    d.List1()->setCurrentRow(3);
    QTest::mouseClick(d.Command(3), Qt::LeftButton);
    QTest::keyClick(d.List1(), Qt::Key_Return);
    EXPECT_TRUE(d.isVisible());
    doubleClickEvent(d.List1(), 3);
    const QStringList entries = browserTexts();
    doubleClickEntry(u"tada.wav"_qs);
    // Four plays without "(wait)": the test button, Enter in the event list, a double-click there,
    // and a double-click on the file in the browser. The button's first click added none, as event
    // 0 has no file.
    EXPECT_EQ(player.played, QStringList(4, media("tada.wav")));
    EXPECT_EQ(browserTexts(), entries);
}

TEST_F(SoundDialog, ClassicSwitchIsAppliedOnOkOnly)
{
    frmSounds& d = open(true);
    QTest::mouseClick(d.Check1(), Qt::LeftButton);
    EXPECT_TRUE(d.Command(1)->isEnabled());
    QTest::mouseClick(d.Command(2), Qt::LeftButton);
    EXPECT_TRUE(state.SoundSwitch);

    frmSounds& again = open(true);
    QTest::mouseClick(again.Check1(), Qt::LeftButton);
    QTest::mouseClick(again.Command(1), Qt::LeftButton);
    EXPECT_FALSE(state.SoundSwitch);
    // The switch goes to the store at exit, not here.
    for (const QString& w : store.writes)
        EXPECT_TRUE(w.startsWith(u"Sounds/"_qs)) << w.toStdString();

    // This dialog starts from the state that OK of the one before has left, so the box comes up
    // unticked.
    frmSounds& off = open(true);
    EXPECT_FALSE(off.Check1()->isChecked());
}

TEST_F(SoundDialog, StoredNamesFromOutsideNeverHangOrPlayWhatIsNoFile)
{
    program.addFolder(u"media/folder.wav"_qs);
    // Opening a FIFO for reading waits until somebody writes to it. A dialog that tried to look
    // into this "sound" would hang here.
    ASSERT_EQ(::mkfifo(QFile::encodeName(program.path(u"media/fifo.wav"_qs)).constData(), 0600), 0);
    // Names as a settings file might hold them: one that climbs out of the program folder, a file
    // that is no sound, an overlong name, a folder and a FIFO that end in .wav, a device that can
    // be read without end, thousands of slashes, and a folder without a file name.
    const QString names[] = {
        u"../../../../../../etc/x.wav"_qs, u"/etc/passwd"_qs,      QString(10000, u'a') + u".wav"_qs,
        u"media/folder.wav"_qs,            u"media/fifo.wav"_qs,   u"/dev/zero"_qs,
        QString(5000, u'/') + u"x.wav"_qs, u"media/"_qs,
    };
    for (const QString& name : names) {
        for (bool classic : {false, true}) {
            state.soundEvents[0].file = name;
            frmSounds& d = open(classic);
            // The wait runs the event loop, on which a longer walk goes on. The limit turns a walk
            // that would not end into a failure with the name in it.
            ASSERT_TRUE(waitFor([&] { return !d.rules().walking(); }, 20000)) << name.left(60).toStdString();
            // None of these is a sound file of its folder: the event shows no sound and a test
            // plays nothing.
            EXPECT_EQ(d.rules().selectedRow(), 0) << name.left(60).toStdString();
            if (classic)
                QTest::mouseClick(d.Command(3), Qt::LeftButton);
            else
                QTest::keyClick(d.List3(), Qt::Key_Return);
            // The tabbed style plays only when its 100 ms timer fires, so the player is looked at
            // after 150 ms. An earlier look would find it empty in any case.
            QTest::qWait(150);
            EXPECT_TRUE(player.played.isEmpty()) << name.left(60).toStdString();
            d.reject();
        }
    }
    EXPECT_TRUE(ui.messages.isEmpty());
}

TEST_F(SoundDialog, ClassicListsPlaysAndStoresNamesThatAreNotUtf8)
{
    // Hides the fixture's function of the same name. The names below are put together as bytes,
    // because they cannot be written as valid UTF-8 text.
    const QByteArray media = QFile::encodeName(program.path(u"media/"_qs));
    ASSERT_TRUE(makeRawFile(media + "caf\xE9.wav", wavBytes()));                   // Latin-1
    ASSERT_TRUE(makeRawFile(media + "\x83\x54\x83\x45\x83\x93\x83\x68.wav", wavBytes())); // Shift-JIS
    ASSERT_TRUE(makeRawFile(media + "\xE3\x81.wav", wavBytes()));                 // cut mid-character
    ASSERT_TRUE(makeRawFolder(media + "r\xE9p"));
    ASSERT_TRUE(makeRawFile(media + "r\xE9p/in\xE9.wav", wavBytes()));
    const QString ini = program.path(u"Pastrel.ini"_qs);
    // A store on disk takes the place of the one in memory, as the bytes in the written file are
    // checked further down.
    QtSettingsStore disk(ini);
    SoundDialogPorts diskPorts{disk, ui, player, fileOpen, help, folders};
    state.options.WavPro = 1;
    dlg = std::make_unique<frmSounds>(state, diskPorts, tabControl);
    dlg->show();

    const QStringList shown = browserTexts();
    // Each byte that is not valid UTF-8 is shown as U+FFFD, and the others as the characters they
    // are. In the Shift-JIS name 83 54 83 45 becomes U+FFFD, T, U+FFFD, E, as 54 and 45 are plain
    // letters.
    for (const QString& name : {u"caf\uFFFD.wav"_qs, u"\uFFFDT\uFFFDE\uFFFD\uFFFD\uFFFDh.wav"_qs, u"\uFFFD\uFFFD.wav"_qs,
                                u"[r\uFFFDp]"_qs})
        EXPECT_TRUE(shown.contains(name)) << name.toStdString();

    // Played by its real bytes.
    clickEntry(u"caf\uFFFD.wav"_qs);
    QTest::mouseClick(dlg->Command(3), Qt::LeftButton);
    ASSERT_EQ(player.played.size(), 1);
    // The text is turned back into bytes for the comparison. The byte E9 has to be there again,
    // although the list shows a replacement character in its place.
    EXPECT_EQ(ByteText::encode(player.played.at(0)), media + "caf\xE9.wav");

    // A folder by such a name opens, and its label shows it.
    dlg->List1()->setCurrentRow(1);
    // Event 1 has no sound, so the browser is still on the media folder and the folder can be
    // opened from there.
    doubleClickEntry(u"[r\uFFFDp]"_qs);
    EXPECT_EQ(dlg->folderLabel()->text(), program.path(u"media/r\uFFFDp"_qs));
    EXPECT_EQ(browserTexts(), (QStringList{u"<なし>"_qs, u"in\uFFFD.wav"_qs, u"[..]"_qs}));
    clickEntry(u"in\uFFFD.wav"_qs);
    QTest::mouseClick(dlg->Command(1), Qt::LeftButton);

    // The file stays UTF-8: the bytes that are not are escaped, other values as ever.
    const QByteArray written = bytesOf(ini);
    // The file holds the escape as the four characters \xE9, and the value stands in quotes. The
    // name that is plain UTF-8, checked below, has neither quotes nor escapes.
    EXPECT_TRUE(written.contains("ProgStart=\"" + media + "caf\\xE9.wav\"\n")) << written.toStdString();
    EXPECT_TRUE(written.contains("ProgEnd=\"" + media + "r\\xE9p/in\\xE9.wav\"\n")) << written.toStdString();
    EXPECT_TRUE(written.contains("PrintStop=" + media + "chord.wav\n")) << written.toStdString();
    // Decoding and encoding again gives the same bytes only if the whole file is valid UTF-8. A
    // stray byte would come back as the three bytes of U+FFFD.
    EXPECT_EQ(QString::fromUtf8(written).toUtf8(), written);

    // Read back at the next start, the names open the same files again.
    QtSettingsStore again(ini);
    AppState next;
    next.folders = program.folders;
    LoadSettings(again, next, QSizeF(15360, 11520), 9);
    EXPECT_EQ(ByteText::encode(next.soundEvents[0].file), media + "caf\xE9.wav");
    EXPECT_EQ(ByteText::encode(next.soundEvents[1].file), media + "r\xE9p/in\xE9.wav");
    player.played.clear();
    // Outside the dialog too, the name read from the file has to lead to the same bytes on the
    // disk.
    PlayEventSound(player, next, 1);
    ASSERT_EQ(player.played.size(), 1);
    EXPECT_EQ(ByteText::encode(player.played.at(0)), media + "r\xE9p/in\xE9.wav");

    next.options.WavPro = 1;
    dlg = std::make_unique<frmSounds>(next, diskPorts, tabControl);
    dlg->show();
    // The name read from the file is found again among the entries listed from the disk. The next
    // event lies in another folder, so selecting it also makes the browser change its list.
    EXPECT_EQ(dlg->List2()->currentIndex().data().toString(), u"caf\uFFFD.wav"_qs);
    dlg->List1()->setCurrentRow(1);
    EXPECT_EQ(dlg->List2()->currentIndex().data().toString(), u"in\uFFFD.wav"_qs);
    EXPECT_FALSE(dlg->Command(1)->isEnabled()); // found as stored: nothing changed
    EXPECT_TRUE(ui.messages.isEmpty());
}

TEST_F(SoundDialog, AFolderThatCannotBeReadKeepsItsParentAndIsSaidOnce)
{
    // Lets other users into the program folder, so that without root's rights the locked folder is
    // the only one that stays closed.
    ASSERT_EQ(::chmod(QFile::encodeName(program.folders.AppDir).constData(), 0755), 0);
    program.addWav(u"media/locked/a.wav"_qs);
    const QString locked = program.path(u"media/locked"_qs);
    const QByteArray lockedBytes = QFile::encodeName(locked);
    ASSERT_EQ(::chmod(lockedBytes.constData(), 0), 0);
    // Gives the folder its rights back however the test ends, also after a failed ASSERT or a
    // skip. Otherwise the temporary folder could not be cleared away by an ordinary user.
    struct Unlock {
        QByteArray path;
        ~Unlock() { ::chmod(path.constData(), 0755); }
    } unlock{lockedBytes};
    const QString said = u"フォルダ「"_qs + locked + u"」を読み込めません。アクセスが拒否されました。"_qs;

    frmSounds& d = open(true);
    {
        // The double-click has to read the folder inside this block, as the lowered rights end
        // with it. The checks behind it only look at what was listed.
        AsOrdinaryUser user(locked);
        if (!user.works())
            GTEST_SKIP() << "a folder of mode 000 can be read here, even without root's rights";
        doubleClickEntry(u"[locked]"_qs);
    }
    EXPECT_EQ(d.folderLabel()->text(), locked);
    EXPECT_EQ(browserTexts(), (QStringList{u"<なし>"_qs, u"[..]"_qs}));
    ASSERT_TRUE(waitFor([&] { return !ui.messages.isEmpty(); }));
    // The first message is already there. This wait gives a second one time to turn up, so that
    // the count of one means something.
    QTest::qWait(100);
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages.at(0).text, said);
    EXPECT_EQ(ui.messages.at(0).icon, MsgIcon::Critical);

    // The way out.
    d.List2()->setCurrentIndex(browserIndex(u"[..]"_qs));
    QTest::keyClick(d.List2(), Qt::Key_Return);
    EXPECT_EQ(d.folderLabel()->text(), program.path(u"media"_qs));
    EXPECT_TRUE(browserTexts().contains(u"[locked]"_qs));
    QTest::qWait(50);
    EXPECT_EQ(ui.messages.size(), 1);
    d.reject();

    // The tabbed list of a stored sound there says so too, once.
    state.soundEvents[0].file = locked + u"/a.wav"_qs;
    ui.messages.clear();
    {
        // Only the opening needs the lowered rights. The dialog itself stays in the fixture and is
        // looked at after the block.
        AsOrdinaryUser user(locked);
        open(false);
    }
    EXPECT_EQ(comboTexts(), QStringList{u"<なし>"_qs});
    ASSERT_TRUE(waitFor([&] { return !ui.messages.isEmpty(); }));
    QTest::qWait(100);
    EXPECT_EQ(ui.texts(), QStringList{said});
}

// ---------------------------------------------------------------- a huge folder

class HugeFolder : public SoundDialog {
protected:
    // The folder is filled once for the whole suite and shared, so a test must leave it as it is.
    // The files are empty, which is enough here: they are listed by their names.
    static void SetUpTestSuite()
    {
        huge = new QTemporaryDir;
        for (int i = 0; i < 100000; ++i) {
            QFile f(huge->filePath(QStringLiteral("s%1.wav").arg(i)));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
        QDir().mkpath(huge->filePath(u"sub"_qs));
    }
    static void TearDownTestSuite()
    {
        delete huge;
        huge = nullptr;
    }
    static QTemporaryDir* huge;
};
QTemporaryDir* HugeFolder::huge = nullptr;

TEST_F(HugeFolder, TheDialogAnswersWhileItIsListed)
{
    for (bool classic : {false, true}) {
        // The file made last, though the disk may deliver it at any point of the walk. It has to
        // be found among all the others before its row can be selected.
        state.soundEvents[0].file = huge->filePath(u"s99999.wav"_qs);
        QElapsedTimer t;
        t.start();
        frmSounds& d = open(classic);
        // Building and showing the dialog has to be done within a second, long before all the
        // files are in; the next line makes sure that the walk is in fact still going on.
        EXPECT_LT(t.elapsed(), 1000) << classic;
        ASSERT_TRUE(d.rules().walking()) << classic;
        // Until the walk finds it, the event keeps its file.
        EXPECT_EQ(d.rules().nameToStore(0), huge->filePath(u"s99999.wav"_qs));

        // The event loop keeps turning while the walk goes on.
        qint64 longestGap = 0;
        QElapsedTimer gap;
        gap.start();
        QTimer tick;
        // Each tick measures the time since the one before. A slice that held the loop for 600 ms
        // would show up as a gap of about that length and break the limit of 500.
        tick.callOnTimeout([&] {
            longestGap = qMax(longestGap, gap.restart());
        });
        tick.start(5);
        ASSERT_TRUE(waitFor([&] { return !d.rules().walking(); }, 60000)) << classic;
        EXPECT_LT(longestGap, 500) << classic;
        // Counts the files alone: the entry for no sound and the folder sub are not among them.
        EXPECT_EQ(d.rules().list().fileCount(), 100000);
        EXPECT_EQ(d.rules().list().entry(d.rules().selectedRow()).text(), u"s99999.wav"_qs);
        if (classic) {
            EXPECT_TRUE(browserTexts().contains(u"[sub]"_qs));
        } else {
            // The drop-down opens without measuring every entry first.
            t.restart();
            d.Combo1()->showPopup();
            EXPECT_LT(t.elapsed(), 300);
            EXPECT_TRUE(d.Combo1()->view()->isVisible());
            d.Combo1()->hidePopup();
        }

        // Esc while a walk is under way closes at once.
        frmSounds& again = open(classic);
        // If the walk were already over, the Esc below would prove nothing about closing during
        // one.
        ASSERT_TRUE(again.rules().walking());
        QTest::keyClick(&again, Qt::Key_Escape);
        EXPECT_FALSE(again.isVisible());
    }
}
} // namespace

// The speaker, play and stop pictures act when clicked: a screen reader finds them as named
// push buttons whose press action runs the click's path, and the keyboard reaches them by
// Tab and presses them with Space. Each acts only where its click would.
TEST_F(SoundDialog, TheTestPicturesArePushButtonsForTheKeyboardAndAScreenReader)
{
    state.SoundSwitch = false;
    frmSounds& d = open();
    struct Case {
        QLabel* picture;
        const char16_t* name;
    };
    const Case cases[] = {{d.Picture2(), u"スピーカー"}, {d.playSlot(), u"再生"}, {d.stopSlot(), u"停止"}};
    // The name, the role and the place in the Tab order hold in each state of the dialog. Whether
    // a picture can be pressed depends on its face and is checked separately below.
    for (const Case& c : cases) {
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(c.picture);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->role(), QAccessible::Button) << c.picture->objectName().toStdString();
        EXPECT_EQ(a->text(QAccessible::Name), QString::fromUtf16(c.name));
        EXPECT_FALSE(a->text(QAccessible::Description).isEmpty());
        EXPECT_NE(c.picture->focusPolicy() & Qt::TabFocus, 0);
        ASSERT_NE(a->actionInterface(), nullptr);
    }
    // Asked anew on each call, as the answer follows the face: a picture that would do nothing
    // when clicked offers no action.
    const auto actions = [](QLabel* picture) {
        return QAccessible::queryAccessibleInterface(picture)->actionInterface()->actionNames();
    };
    const QString press = QAccessibleActionInterface::pressAction();

    // No sound on the first event: play is grey and pressing it does nothing.
    ASSERT_TRUE(showsFace(d.playSlot(), SoundArt::playFace(false)));
    EXPECT_TRUE(actions(d.playSlot()).isEmpty());
    EXPECT_TRUE(QAccessible::queryAccessibleInterface(d.playSlot())->state().disabled);
    // The action is not offered now, but a caller can still ask for it by name. It must then do as
    // little as a click on the grey face.
    QAccessible::queryAccessibleInterface(d.playSlot())->actionInterface()->doAction(press);
    EXPECT_FALSE(d.testTimer()->isActive());

    d.List3()->setCurrentRow(2);
    ASSERT_EQ(actions(d.playSlot()), QStringList{press});
    EXPECT_TRUE(actions(d.stopSlot()).isEmpty()); // nothing plays yet
    QAccessible::queryAccessibleInterface(d.playSlot())->actionInterface()->doAction(press);
    EXPECT_TRUE(d.testTimer()->isActive());
    EXPECT_TRUE(showsFace(d.stopSlot(), SoundArt::stopFace(true)));
    ASSERT_EQ(actions(d.stopSlot()), QStringList{press});
    QAccessible::queryAccessibleInterface(d.stopSlot())->actionInterface()->doAction(press);
    EXPECT_TRUE(showsFace(d.playSlot(), SoundArt::playFace(true)));
    // Pressing stop has only changed the faces and left the timer on, so it is ended here before a
    // sound can come of it.
    d.testTimer()->stop();

    // The speaker by the keyboard: its press action and Space both start the test.
    QAccessible::queryAccessibleInterface(d.Picture2())->actionInterface()->doAction(press);
    EXPECT_TRUE(d.testTimer()->isActive());
    d.testTimer()->stop();
    QTest::keyClick(d.Picture2(), Qt::Key_Space);
    EXPECT_TRUE(d.testTimer()->isActive());
    d.testTimer()->stop();
    QTest::keyClick(d.Picture2(), Qt::Key_Return); // presses the speaker, not OK
    EXPECT_TRUE(d.testTimer()->isActive());
    EXPECT_TRUE(d.isVisible());
    d.testTimer()->stop();
    // Each start above was followed by stopping the timer, so no test got as far as the player.
    EXPECT_TRUE(player.played.isEmpty());
}
