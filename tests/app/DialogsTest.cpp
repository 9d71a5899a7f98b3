// What every fixed dialog owes the user, dialog by dialog, offscreen: its inside fits what it
// holds (no empty band, nothing cut), and each stop of its Tab chain shows that it has the
// focus.
#include "FakeFileOpenDialog.h"
#include "FontScope.h"
#include "MemorySettingsStore.h"
#include "RecordingHelp.h"
#include "RecordingPrinter.h"
#include "RecordingSoundPlayer.h"
#include "RecordingUi.h"
#include "SoundFixtures.h"

#include "core/AppState.h"
#include "core/Twips.h"
#include "app/frmStart.h"
#include "help/frmAbout.h"
#include "print/frmPrint.h"
#include "settings/frmOthers.h"
#include "sound/frmSounds.h"
#include "toolbar/frmToolBarS.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>

namespace {
// What the dialogs need around them.
struct Desk {
    Desk()
    {
        state.folders = program.folders;
        state.SoundSwitch = false;
        const QString component = program.path(QStringLiteral("tabctl32.ocx"));
        if (QFile::copy(QString::fromUtf8(TAB_CONTROL_MODULE), component))
            tabControl = LoadTabControl(component);
    }
    ProgramFolder program;
    AppState state;
    MemorySettingsStore store;
    RecordingUi ui;
    RecordingSoundPlayer player;
    FakeFileOpenDialog fileOpen;
    RecordingHelp help;
    DiskFolderSource folders;
    SoundDialogPorts ports{store, ui, player, fileOpen, help, folders};
    TabControlFactory tabControl;
    RecordingPrinter printer;
};

struct DialogCase {
    const char* name;
    std::function<std::unique_ptr<QDialog>(Desk&)> open;
    // A text that may run to the dialog's edge (a folder's name) or that its parent clips
    // on purpose (the percentage inside the bar): not a control the dialog must hold whole.
    const char* runsOff = "";
};

std::unique_ptr<QDialog> sounds(Desk& desk, bool classic)
{
    desk.state.options.WavPro = classic ? 1 : 0;
    return std::make_unique<frmSounds>(desk.state, desk.ports, desk.tabControl);
}

const DialogCase kDialogs[] = {
    {"frmOthers", [](Desk& d) -> std::unique_ptr<QDialog> { return std::make_unique<frmOthers>(d.state.options, d.store, d.ui, nullptr); }},
    {"frmAbout", [](Desk& d) -> std::unique_ptr<QDialog> { return std::make_unique<frmAbout>(d.ui); }},
    {"frmSounds tabbed", [](Desk& d) { return sounds(d, false); }},
    {"frmSounds classic", [](Desk& d) { return sounds(d, true); }, "Label3"},
    {"frmPrint", [](Desk& d) -> std::unique_ptr<QDialog> {
         auto w = std::make_unique<frmPrint>(d.state, QStringLiteral("a\r\nb"), 2, d.printer, d.ui, d.player);
         w->Timer1()->stop();
         return w;
     }, "Label3"},
};

// The bounds of what the dialog shows: its visible child widgets and whatever it paints
// itself (lines drawn on the window).
QRect contentsOf(QDialog& d, const QString& runsOff)
{
    QRect r;
    for (QWidget* c : d.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (c->isVisible())
            r |= c->objectName() == runsOff ? QRect(c->pos(), QSize(1, c->height())) : c->geometry();
    }
    QRect runsOffAt;
    if (QWidget* c = d.findChild<QWidget*>(runsOff, Qt::FindDirectChildrenOnly); c && !runsOff.isEmpty())
        runsOffAt = QRect(c->pos(), c->size());
    const QImage shot = d.grab().toImage();
    const QRgb paper = shot.pixel(0, 0);
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            if (shot.pixel(x, y) != paper && !(runsOffAt.contains(QPoint(x, y))))
                r |= QRect(x, y, 1, 1);
    return r;
}

// Whether everything shown in the dialog lies within its parent, each text whole.
void expectNothingCut(QWidget* dialog, const QString& runsOff)
{
    for (QWidget* c : dialog->findChildren<QWidget*>()) {
        if (!c->isVisible() || c->isWindow() || c->objectName() == runsOff)
            continue;
        // A combo's list is a window of its own; a scroll area's viewport sits in its frame.
        EXPECT_TRUE(c->parentWidget()->rect().contains(c->geometry()))
            << c->metaObject()->className() << " " << c->objectName().toStdString() << " cut by its parent";
        if (auto* label = qobject_cast<QLabel*>(c); label && !label->text().isEmpty()) {
            EXPECT_GE(label->width(), label->sizeHint().width()) << label->text().toStdString();
        }
        if (auto* button = qobject_cast<QAbstractButton*>(c)) {
            EXPECT_GE(button->width(), button->fontMetrics().horizontalAdvance(button->text().remove(u'&')))
                << button->text().toStdString();
        }
    }
}

// The widget as it shows at its place in the dialog, a little beyond its edges (where a
// focus frame may be drawn).
QImage look(QDialog& d, QWidget* w)
{
    QApplication::processEvents();
    const QRect r = QRect(w->mapTo(&d, QPoint(0, 0)), w->size()).adjusted(-3, -3, 3, 3) & d.rect();
    return d.grab(r).toImage();
}
// Pixels that differ as the eye tells them apart: some channel by more than 48 (a focus
// frame a shade darker than the selection it lies on is no mark).
int clearlyDiffering(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return a.width() * a.height();
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            if (std::abs(qRed(p) - qRed(q)) > 48 || std::abs(qGreen(p) - qGreen(q)) > 48 || std::abs(qBlue(p) - qBlue(q)) > 48)
                ++n;
        }
    return n;
}
} // namespace

// The inside ends as far below the lowest control as the topmost one stands below the top
// (the design's 120 twips, scaled), and as far right of the rightmost as the leftmost stands
// from the left: no empty band under the buttons, nothing cut.
TEST(Dialogs, FitTheirContentsWithTheDesignsMargins)
{
    for (const double points : {9.75, 14.625}) {
        FontScope font(points);
        const double f = points / 9.75;
        for (const DialogCase& c : kDialogs) {
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(points) + " pt");
            Desk desk;
            ASSERT_TRUE(desk.tabControl) << "no tab control component";
            std::unique_ptr<QDialog> d = c.open(desk);
            d->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(d.get()));
            EXPECT_EQ(d->minimumSize(), d->maximumSize()) << "not a fixed size";
            const QRect contents = contentsOf(*d, QString::fromUtf8(c.runsOff));
            const int margin = Twips::toPixels(120 * f);
            EXPECT_NEAR(contents.top(), margin, 1);
            EXPECT_NEAR(d->height() - 1 - contents.bottom(), margin, 1) << "inside " << d->height() << " high";
            EXPECT_NEAR(d->width() - 1 - contents.right(), contents.left(), 1) << "inside " << d->width() << " wide";
            expectNothingCut(d.get(), QString::fromUtf8(c.runsOff));
            EXPECT_TRUE(desk.ui.messages.isEmpty()) << desk.ui.texts().join(u'\n').toStdString();
        }
    }
}

// Tab walks every stop of the chain and comes back; each stop is a shown, enabled control
// that looks different while it holds the focus.
TEST(Dialogs, EveryTabStopShowsTheFocus)
{
    for (const DialogCase& c : kDialogs) {
        SCOPED_TRACE(c.name);
        Desk desk;
        ASSERT_TRUE(desk.tabControl) << "no tab control component";
        std::unique_ptr<QDialog> d = c.open(desk);
        d->show();
        d->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(d.get()));
        ASSERT_NE(QApplication::focusWidget(), nullptr) << "nothing has the focus at opening";
        // Focus marks show once the user walks with the keyboard: a step there and back.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QWidget* first = QApplication::focusWidget();
        QList<QWidget*> stops;
        for (QWidget* w = first; stops.size() < 40;) {
            stops << w;
            SCOPED_TRACE(std::string(w->metaObject()->className()) + " " + w->objectName().toStdString());
            EXPECT_TRUE(w->isVisible());
            EXPECT_TRUE(w->isEnabled());
            EXPECT_TRUE(d->rect().contains(QRect(w->mapTo(d.get(), QPoint(0, 0)), w->size()))) << "outside the dialog";
            // As the user who walks with Tab sees it. The only button of a window is also
            // its default one, which the style marks as it marks the focus: its look without
            // the focus is that of a plain button.
            w->clearFocus();
            auto* button = qobject_cast<QPushButton*>(w);
            const bool wasDefault = button && button->isDefault();
            if (wasDefault)
                button->setDefault(false);
            const QImage unfocused = look(*d, w);
            if (wasDefault)
                button->setDefault(true);
            w->setFocus(Qt::TabFocusReason);
            const QImage focused = look(*d, w);
            EXPECT_GE(clearlyDiffering(focused, unfocused), 20) << "shows no focus";
            QTest::keyClick(w, Qt::Key_Tab);
            w = QApplication::focusWidget();
            if (!w || w == first)
                break;
        }
        EXPECT_EQ(QApplication::focusWidget(), first) << "Tab did not come back to the first stop";
    }
}

// What a screen reader says at each stop: every control Tab reaches has a name, a field
// through its caption (the caption's buddy), a button or box by its own text, a picture by
// the name it was given.
TEST(Dialogs, EveryTabStopIsNamedForAScreenReader)
{
    std::vector<DialogCase> cases(std::begin(kDialogs), std::end(kDialogs));
    cases.push_back({"frmToolBarS", [](Desk& d) -> std::unique_ptr<QDialog> {
                         return std::make_unique<frmToolBarS>(d.state, d.store, d.ui, nullptr);
                     }});
    for (const DialogCase& c : cases) {
        SCOPED_TRACE(c.name);
        Desk desk;
        ASSERT_TRUE(desk.tabControl) << "no tab control component";
        std::unique_ptr<QDialog> d = c.open(desk);
        d->show();
        for (QWidget* w : d->findChildren<QWidget*>()) {
            if (!w->isVisibleTo(d.get()) || !(w->focusPolicy() & Qt::TabFocus) || w->focusProxy())
                continue;
            SCOPED_TRACE(std::string(w->metaObject()->className()) + " " + w->objectName().toStdString());
            QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
            ASSERT_NE(a, nullptr);
            EXPECT_FALSE(a->text(QAccessible::Name).trimmed().isEmpty()) << "nameless";
        }
    }
}

// The title window is painted without widgets: its name and description are all a screen
// reader can say of it.
TEST(Dialogs, TheTitleWindowIsNamedForAScreenReader)
{
    Desk desk;
    frmStart w(desk.ui, nullptr, nullptr);
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(&w);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->text(QAccessible::Name), QStringLiteral("Pastrel"));
    EXPECT_FALSE(a->text(QAccessible::Description).isEmpty());
}

// The dialogs and the title window centre themselves through the placement: where the
// compositor places windows, none is moved, yet each has its size, and none asks to stay on
// top (the title window does where windows may).
TEST(Dialogs, ADecliningPlacementMovesNoWindowButSizesThemAll)
{
    std::vector<DialogCase> cases(std::begin(kDialogs), std::end(kDialogs));
    cases.push_back({"frmToolBarS", [](Desk& d) -> std::unique_ptr<QDialog> {
                         return std::make_unique<frmToolBarS>(d.state, d.store, d.ui, nullptr);
                     }});
    struct Shown {
        QPoint pos;
        QSize size;
        bool onTop;
    };
    const auto openWith = [](const std::function<std::unique_ptr<QWidget>(Desk&)>& open, WindowPlacement& placement) {
        Desk desk;
        desk.ui.placer = &placement;
        const std::unique_ptr<QWidget> w = open(desk);
        return Shown{w->pos(), w->size(), w->windowFlags().testFlag(Qt::WindowStaysOnTopHint)};
    };
    std::vector<std::pair<std::string, std::function<std::unique_ptr<QWidget>(Desk&)>>> windows;
    for (const DialogCase& c : cases)
        windows.emplace_back(c.name, [open = c.open](Desk& d) -> std::unique_ptr<QWidget> { return open(d); });
    windows.emplace_back("frmStart", [](Desk& d) -> std::unique_ptr<QWidget> { return std::make_unique<frmStart>(d.ui, nullptr, nullptr); });
    const QPoint unplaced = QWidget().pos();
    for (const auto& [name, open] : windows) {
        SCOPED_TRACE(name);
        ClientPlacement client;
        CompositorPlacement compositor;
        const Shown placed = openWith(open, client);
        const Shown declined = openWith(open, compositor);
        // Centred on the screen where windows may be placed, as ever.
        EXPECT_EQ(placed.pos, QPoint(Twips::toPixels(CenteredLeft(Twips::fromPixels(placed.size.width()))),
                                     Twips::toPixels(CenteredTop(Twips::fromPixels(placed.size.height())))));
        EXPECT_NE(placed.pos, unplaced);
        EXPECT_EQ(declined.pos, unplaced);
        EXPECT_EQ(declined.size, placed.size);
        EXPECT_FALSE(declined.size.isEmpty());
        EXPECT_EQ(placed.onTop, name == "frmStart");
        EXPECT_FALSE(declined.onTop);
    }
}
