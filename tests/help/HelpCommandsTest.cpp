// The help menu, the toolbar's help button and F1 in the windows reach the help port with
// the right requests; a port that cannot reach its viewer is reported once.
#include "WindowFixture.h"

#include "help/frmAbout.h"
#include "toolbar/frmToolBarS.h"

#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace {
using Request = RecordingHelp::Request;
class HelpCommands : public WindowFixture {
protected:
    // Only joins the path inside the fixture's directory; it neither creates the file nor checks
    // that it exists.
    QString helpFile() const { return QDir(dir.path()).filePath(QStringLiteral("PT32.HLP")); }
};
} // namespace

TEST_F(HelpCommands, MenuEntriesAndTheHelpButtonPassTheirCommands)
{
    frmMain& w = start();
    struct Case {
        std::function<void()> run;
        Request expected;
    };
    // The lambdas run later, in array order, against the same window, so state left by one case
    // carries into the next. The last case repeats the first on purpose: by then the PartialKey
    // request has gone out, and Contents must still come back unchanged. runCommand(20) has to
    // yield the same request as mnuHelpTop.
    const Case cases[] = {
        {[&] { w.action("mnuHelpTop")->trigger(); }, {HelpCommand::Contents, {}, 0, helpFile()}},
        {[&] { w.action("mnuHelpKey")->trigger(); }, {HelpCommand::PartialKey, QString(), 0, helpFile()}},
        {[&] { w.action("mnuHelpBeginer")->trigger(); }, {HelpCommand::HelpOnHelp, {}, 0, helpFile()}},
        {[&] { w.runCommand(20); }, {HelpCommand::Contents, {}, 0, helpFile()}},
        // After a keyword search the contents command still opens the contents.
        {[&] { w.action("mnuHelpTop")->trigger(); }, {HelpCommand::Contents, {}, 0, helpFile()}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(n++);
        // A non-empty hint is planted so that the emptiness check after the run proves the command
        // cleared it.
        w.setHint(QStringLiteral("hint"));
        // Dropping the earlier requests makes the count of one below apply to this case alone.
        help.requests.clear();
        c.run();
        ASSERT_EQ(help.requests.size(), 1);
        EXPECT_EQ(help.requests[0], c.expected);
        // isEmpty() accepts both a null and an empty QString.
        EXPECT_TRUE(help.requests[0].key.isEmpty());
        EXPECT_TRUE(w.hint().isEmpty()); // ClearHint comes first
    }
    EXPECT_TRUE(ui.messages.isEmpty());
}

TEST_F(HelpCommands, AViewerThatCannotStartIsReportedOnceWithoutIcon)
{
    frmMain& w = start();
    // Set before the trigger, since the same text must come back unaltered as the message.
    help.failure = QStringLiteral(u"ヘルプを表示できません。");
    w.action("mnuHelpKey")->trigger();
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages[0].text, QStringLiteral(u"ヘルプを表示できません。"));
    EXPECT_EQ(ui.messages[0].icon, MsgIcon::None);
    EXPECT_EQ(ui.messages[0].buttons, MsgButtons::Ok);
}

TEST_F(HelpCommands, F1InTheWindowsOpensTheirTopics)
{
    start();
    withDialog<frmAbout>([&] { window->action("mnuHelpAbout")->trigger(); },
                         [](frmAbout& d) { QTest::keyClick(&d, Qt::Key_F1); });
    withDialog<frmToolBarS>([&] { window->action("mnuSetTool")->trigger(); },
                            [](frmToolBarS& d) { QTest::keyClick(&d, Qt::Key_F1); });
    // Stops the test before indexing a short list. Requests are kept in call order: topic 12 from
    // frmAbout, then 4 from frmToolBarS.
    ASSERT_EQ(help.requests.size(), 2);
    EXPECT_EQ(help.requests[0], (Request{HelpCommand::Context, {}, 12, helpFile()}));
    EXPECT_EQ(help.requests[1], (Request{HelpCommand::Context, {}, 4, helpFile()}));
}

TEST_F(HelpCommands, TheVersionWindowIsModalAndClosesWithEnter)
{
    start();
    withDialog<frmAbout>([&] { window->action("mnuHelpAbout")->trigger(); }, [](frmAbout& d) {
        EXPECT_TRUE(d.isModal());
        QTest::keyClick(d.Command1(), Qt::Key_Return);
        EXPECT_FALSE(d.isVisible());
        // Being hidden would also fit a rejected dialog; the result tells the two apart.
        EXPECT_EQ(d.result(), QDialog::Accepted);
    });
    // A null QIcon has a cacheKey of 0, so any other value means an icon is set.
    EXPECT_EQ(window->windowIcon().cacheKey() != 0, true);
}
