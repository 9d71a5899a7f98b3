// The sound settings command from the menu and toolbar button 17, in a whole main window.
#include "FakeClipboard.h"
#include "FakeFileOpenDialog.h"
#include "FakeFontDialog.h"
#include "FakePrinterDialog.h"
#include "MainWindowDoubles.h"
#include "MemorySettingsStore.h"
#include "RecordingHelp.h"
#include "RecordingPrinter.h"
#include "RecordingSoundPlayer.h"
#include "RecordingUi.h"
#include "SoundFixtures.h"
#include "WaitFor.h"

#include "app/Environment.h"
#include "app/frmMain.h"
#include "platform/posix/InstanceGuard.h"
#include "sound/frmSounds.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QFile>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {
// Opens the sound settings from a complete main window and checks what the user gets: the dialog
// in one of its styles, or a message. SetUp lays out a program folder with one sound, start loads
// the window and waits for the end of its startup, and run sends a command while a timer looks for
// the dialog and hands it to a callback. Tests that expect the dialog copy the component in with
// putComponent before start; without it the command ends in a message. The count in opened runs on
// over all commands of a test.
class SoundCommand : public ::testing::Test, protected MainWindowDoubles {
protected:
    void SetUp() override
    {
        state.folders = FindFolders(QDir(dir.path()).canonicalPath(), QString());
        putBytes(state.folders.AppDir + u"media/chord.wav"_qs, wavBytes());
        settings.set(u"Settei"_qs, u"TitleLogo"_qs, u"1"_qs);
    }
    void putComponent() { ASSERT_TRUE(QFile::copy(QString::fromUtf8(TAB_CONTROL_MODULE), component())); }
    QString component() const { return state.folders.SystemDir + u"tabctl32.ocx"_qs; }
    frmMain& start()
    {
        window = std::make_unique<frmMain>(state, platform);
        EXPECT_TRUE(window->load());
        EXPECT_TRUE(waitFor([&] { return window->startupComplete(); }));
        return *window;
    }
    // Runs the command; whatever sound dialog opens is handed to act, which must close it.
    void run(const std::function<void()>& command, const std::function<void(frmSounds&)>& act)
    {
        // The modal dialog keeps the command from returning, so the check has to come from a timer
        // that fires inside the dialog's event loop. The timer is local and ends with this call.
        QTimer poll;
        poll.callOnTimeout([&] {
            if (auto* d = qobject_cast<frmSounds*>(QApplication::activeModalWidget()); d && d->isVisible()) {
                // Counted on each tick that finds the dialog visible, so a callback that left it
                // open would be run and counted again 20 ms later.
                ++opened;
                act(*d);
            }
        });
        poll.start(20);
        command();
    }
    void closeIt(frmSounds& d) { d.reject(); }

    std::unique_ptr<frmMain> window;
    int opened = 0;
};

TEST_F(SoundCommand, WithoutTheTabControlComponentNeitherStyleOpens)
{
    frmMain& w = start();
    ui.messages.clear(); // what the start said about the missing file
    const QString message = u"ｶｽﾀﾑ ｺﾝﾄﾛｰﾙ「"_qs + component() + u"」が見つかりません。\nテキストを参考に入手してください。"_qs;
    // Two styles, each asked for by menu and by button, make the four messages counted below.
    for (int16_t wavPro : {0, 1}) {
        state.options.WavPro = wavPro;
        run([&] { w.action("mnuSetWav")->trigger(); }, [&](frmSounds& d) { closeIt(d); });
        run([&] { w.runCommand(17); }, [&](frmSounds& d) { closeIt(d); });
    }
    EXPECT_EQ(opened, 0);
    ASSERT_EQ(ui.messages.size(), 4);
    for (const RecordingUi::Message& m : ui.messages) {
        EXPECT_EQ(m.text, message);
        EXPECT_EQ(m.icon, MsgIcon::Critical);
        EXPECT_EQ(m.buttons, MsgButtons::Ok);
    }
}

TEST_F(SoundCommand, AFileThatIsNoComponentIsReportedInsteadOfATabbedDialog)
{
    putBytes(component(), "module");
    frmMain& w = start();
    ui.messages.clear();
    run([&] { w.action("mnuSetWav")->trigger(); }, [&](frmSounds& d) { closeIt(d); });
    EXPECT_EQ(opened, 0);
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_FALSE(ui.messages[0].text.isEmpty());
}

TEST_F(SoundCommand, MenuAndButtonOpenTheStyleThatWavProChooses)
{
    putComponent();
    frmMain& w = start();
    QStringList titles;
    const auto look = [&](frmSounds& d) {
        titles << d.windowTitle();
        closeIt(d);
    };
    run([&] { w.action("mnuSetWav")->trigger(); }, look);
    // The window keeps running while the style changes: the option counts when the command runs,
    // not once at the start.
    state.options.WavPro = 1;
    run([&] { w.runCommand(17); }, look);
    EXPECT_EQ(titles, (QStringList{u"ｻｳﾝﾄﾞのﾌﾟﾛﾊﾟﾃｨ"_qs, u"サウンドの設定"_qs}));
    EXPECT_TRUE(ui.messages.isEmpty());
}

TEST_F(SoundCommand, TheClassicSwitchMovesTheMenuCheckMark)
{
    putComponent();
    // Written before start, so that the window comes up with the classic style already set and its
    // menu item checked.
    settings.set(u"Settei"_qs, u"WavPro"_qs, u"1"_qs);
    frmMain& w = start();
    ASSERT_TRUE(w.action("mnuSetWavC")->isChecked());
    run([&] { w.action("mnuSetWav")->trigger(); }, [&](frmSounds& d) {
        if (!d.Check1()) {
            ADD_FAILURE() << "not the classic style";
            return d.reject();
        }
        d.Check1()->click();
        // Command(1) is OK. The unticked box reaches state.SoundSwitch and the menu's check mark
        // through it.
        d.Command(1)->click();
    });
    EXPECT_EQ(opened, 1);
    EXPECT_FALSE(state.SoundSwitch);
    EXPECT_FALSE(w.action("mnuSetWavC")->isChecked());
    // Cancel leaves both as they are.
    run([&] { w.runCommand(17); }, [&](frmSounds& d) {
        if (d.Check1())
            d.Check1()->click();
        d.Command(2)->click();
    });
    EXPECT_FALSE(state.SoundSwitch);
    EXPECT_FALSE(w.action("mnuSetWavC")->isChecked());
}
} // namespace
