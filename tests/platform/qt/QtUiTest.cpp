// Real message boxes, offscreen: their owner and stacking while an always-on-top window is up,
// their width against their title, and what an answer returns.
#include "platform/qt/QtUi.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QMessageBox>
#include <QPointer>
#include <QStyle>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>
#include <functional>
#include <memory>

namespace {
// Runs `look` on the box once it is up, then answers it with `answer` (or leaves it open).
MsgResult showAndAnswer(Ui& ui, const QString& text, MsgIcon icon, MsgButtons buttons,
                        const std::function<void(QMessageBox&)>& look,
                        QMessageBox::StandardButton answer)
{
    bool looked = false;
    auto poll = std::make_shared<std::function<void()>>();
    *poll = [&, poll] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible()) {
            QTimer::singleShot(5, *poll);
            return;
        }
        looked = true;
        look(*box);
        if (answer != QMessageBox::NoButton)
            box->button(answer)->click();
    };
    QTimer::singleShot(0, *poll);
    const MsgResult r = ui.message(text, icon, buttons);
    EXPECT_TRUE(looked);
    return r;
}

int boldAdvance(QFont f, const QString& s)
{
    f.setBold(true);
    return QFontMetrics(f).horizontalAdvance(s);
}
} // namespace

TEST(MessageBox, ShowsItsWholeTitleHoweverShortItsText)
{
    struct Case {
        const char16_t* text;
        MsgIcon icon;
        MsgButtons buttons;
        QMessageBox::StandardButton press;
        MsgResult expected;
    };
    const Case cases[] = {
        {u"", MsgIcon::None, MsgButtons::Ok, QMessageBox::Ok, MsgResult::Ok},
        {u"x", MsgIcon::None, MsgButtons::Ok, QMessageBox::Ok, MsgResult::Ok},
        {u"この機能はまだ使えません。", MsgIcon::Critical, MsgButtons::Ok, QMessageBox::Ok, MsgResult::Ok},
        {u"中止しますか?", MsgIcon::Question, MsgButtons::YesNo, QMessageBox::No, MsgResult::No},
        {u"続けますか?", MsgIcon::Exclamation, MsgButtons::OkCancel, QMessageBox::Cancel, MsgResult::Cancel},
    };
    const QString title = QString::fromUtf16(kAppTitle);
    // The title in the desktop's title font, bold as title bars draw it, and the icon,
    // minimise, maximise and close boxes of the bar at least as wide as the bar is high.
    const QFont titleFont = QFontDatabase::systemFont(QFontDatabase::TitleFont);
    QFont boldTitle = titleFont;
    boldTitle.setBold(true);
    const int bar = std::max(QFontMetrics(boldTitle).height(), QApplication::style()->pixelMetric(QStyle::PM_TitleBarHeight));
    const int need = boldAdvance(titleFont, title) + 4 * bar;
    QtUi ui;
    for (const Case& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        SCOPED_TRACE(text.toStdString());
        const MsgResult r = showAndAnswer(ui, text, c.icon, c.buttons, [&](QMessageBox& box) {
            EXPECT_EQ(box.windowTitle(), title);
            EXPECT_GE(box.width(), need);
            EXPECT_GE(box.width(), boldAdvance(QApplication::font(), title) + 4 * bar);
        }, c.press);
        EXPECT_EQ(r, c.expected);
    }
}

class StartupWindows : public ::testing::Test {
protected:
    void SetUp() override
    {
        main.setWindowTitle(QStringLiteral("main"));
        main.resize(300, 200);
        main.show();
        main.activateWindow();
    }
    // The title window as the program makes it.
    QWidget* showTitleWindow()
    {
        auto* w = new QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
        w->setAttribute(Qt::WA_DeleteOnClose);
        w->resize(320, 260);
        w->show();
        return w;
    }
    QWidget main;
    QtUi ui;
};

TEST_F(StartupWindows, ABoxDuringTheTitleWindowIsItsOwnAndStaysOnTopOfIt)
{
    QPointer<QWidget> title = showTitleWindow();
    showAndAnswer(ui, QStringLiteral(u"ファイルを読み込めません。"), MsgIcon::None, MsgButtons::Ok, [&](QMessageBox& box) {
        EXPECT_EQ(box.parentWidget(), title.data());
        ASSERT_NE(box.windowHandle(), nullptr);
        EXPECT_EQ(box.windowHandle()->transientParent(), title->windowHandle());
        EXPECT_TRUE(box.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        EXPECT_TRUE(box.isModal());
    }, QMessageBox::Ok);
    ASSERT_TRUE(title);
    title->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // Once the title window is gone, boxes are ordinary windows again.
    showAndAnswer(ui, QStringLiteral("x"), MsgIcon::None, MsgButtons::Ok, [&](QMessageBox& box) {
        EXPECT_FALSE(box.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    }, QMessageBox::Ok);
}

TEST_F(StartupWindows, AnOwnerDeletedWhileItsBoxWaitsEndsTheBoxWithoutAnAnswer)
{
    struct Case {
        MsgButtons buttons;
        MsgResult expected;
    };
    for (const Case c : {Case{MsgButtons::Ok, MsgResult::Ok}, Case{MsgButtons::YesNo, MsgResult::No},
                         Case{MsgButtons::OkCancel, MsgResult::Cancel}}) {
        QPointer<QWidget> title = showTitleWindow();
        const MsgResult r = showAndAnswer(ui, QStringLiteral("x"), MsgIcon::None, c.buttons, [&](QMessageBox&) {
            delete title.data();
        }, QMessageBox::NoButton);
        EXPECT_EQ(r, c.expected);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
}

// The busy pointer asked for before any window is up comes with the first window on screen;
// asked for while one is up, at once. Either way it is restored exactly once.
TEST(BusyPointer, WaitsForTheFirstWindowOnScreen)
{
    ASSERT_EQ(QApplication::overrideCursor(), nullptr);
    {
        QtUi ui;
        ui.setBusyPointer(true);
        ui.setBusyPointer(false);
        ui.setBusyPointer(true);
        QApplication::processEvents();
        EXPECT_FALSE(ui.busyPointerShown()) << "no window yet";
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);

        QWidget w;
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        EXPECT_TRUE(QTest::qWaitFor([&] { return ui.busyPointerShown(); }, 2000));
        ASSERT_NE(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);

        ui.setBusyPointer(false);
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        ui.setBusyPointer(true); // a window is up: at once
        EXPECT_TRUE(ui.busyPointerShown());
        ui.setBusyPointer(false);
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
    {
        // Asked for and given up again before a window came: nothing to restore afterwards.
        QtUi ui;
        ui.setBusyPointer(true);
        ui.setBusyPointer(false);
        QWidget w;
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        QTest::qWait(20);
        EXPECT_FALSE(ui.busyPointerShown());
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
    {
        // Still busy when the program ends: the pointer goes back with it.
        QWidget w;
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        {
            QtUi ui;
            ui.setBusyPointer(true);
            EXPECT_NE(QApplication::overrideCursor(), nullptr);
        }
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
}
