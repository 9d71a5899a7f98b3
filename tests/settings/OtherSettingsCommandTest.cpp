// The other settings command in the main window: the dialog's OK shows its effect at once.
#include "WindowFixture.h"

#include "settings/frmOthers.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace {
class OtherSettingsCommand : public WindowFixture {
protected:
    // The label is looked up by object name; findChild gives null when no child has that name.
    QLabel* indicator() const { return window->findChild<QLabel*>(QStringLiteral("Label5_0")); }
    // Each call flips the box, so two calls restore the first state. The first lambda opens the
    // dialog and the second works it.
    void toggleCaretAndOk()
    {
        withDialog<frmOthers>([&] { window->action("mnuSetOther")->trigger(); }, [](frmOthers& d) {
            // A check box reacts to clicks on its box and text, not on blank space beside them, so
            // the click goes near the left edge instead of the centre.
            QTest::mouseClick(d.Check1(3), Qt::LeftButton, {}, QPoint(8, d.Check1(3)->height() / 2));
            QTest::mouseClick(d.Command1(), Qt::LeftButton);
        });
    }
};
} // namespace

TEST_F(OtherSettingsCommand, CaretIndicatorAppearsAndGoesAtOnceOnOk)
{
    frmMain& w = start();
    ASSERT_EQ(state.options.Cyaret, 0);
    ASSERT_FALSE(indicator()->isVisible());
    const int hintWide = w.Label1()->width();

    toggleCaretAndOk();
    EXPECT_EQ(state.options.Cyaret, 1);
    EXPECT_EQ(settings.get(QStringLiteral("Settei"), QStringLiteral("Cyaret")), QStringLiteral("1"));
    EXPECT_TRUE(indicator()->isVisible());
    // The hint line ends 60 twips (4 px) left of the indicator, which ends 120 twips from the edge.
    EXPECT_LT(w.Label1()->width(), hintWide);
    // QRect::right() is x + width - 1, hence the + 1. At 15 twips a pixel, 120 twips are 8 px.
    EXPECT_NEAR(indicator()->geometry().right() + 1, w.Label1()->parentWidget()->width() - 8, 1);
    EXPECT_NEAR(w.Label1()->geometry().right() + 1, indicator()->x() - 4, 1);

    toggleCaretAndOk();
    EXPECT_EQ(state.options.Cyaret, 0);
    EXPECT_FALSE(indicator()->isVisible());
    EXPECT_EQ(w.Label1()->width(), hintWide);
}

TEST_F(OtherSettingsCommand, TheToolbarButtonOpensTheSameDialogAndF1ReachesTheHelpFile)
{
    start();
    // Opens the dialog by command number instead of the menu action, then sends F1 to it while it
    // is open.
    withDialog<frmOthers>([&] { window->runCommand(19); }, [](frmOthers& d) { QTest::keyClick(&d, Qt::Key_F1); });
    ASSERT_EQ(help.requests.size(), 1);
    EXPECT_EQ(help.requests[0].command, HelpCommand::Context);
    EXPECT_EQ(help.requests[0].context, 8);
    EXPECT_EQ(help.requests[0].file, QDir(dir.path()).filePath(QStringLiteral("PT32.HLP")));
}
