// Our font dialog with real widgets, offscreen.
#include "RecordingHelp.h"
#include "RecordingUi.h"
#include "WaitFor.h"
#include "platform/fontconfig/Fonts.h"
#include "print/QtFontDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <QFontInfo>
#include <QSet>
#include <gtest/gtest.h>

namespace {
const QString kGothic = QStringLiteral("IPAGothic");

// Tests read a FontDialogWindow's widgets directly when only its state matters, and go through
// drive() when the outcome of confirming or cancelling does.
class FontDialogTest : public ::testing::Test {
public:
    // Declared before port because members are built in declaration order and port is constructed
    // from both recorders.
    RecordingHelp help;
    RecordingUi ui;
    QtFontDialog port{help, ui};

    // Runs once before the suite's first test, since the test with a classic Japanese font name
    // needs the substitution in place when its window is built.
    static void SetUpTestSuite() { RegisterFontSubstitutions(); }
    void SetUp() override
    {
        // A skip in SetUp keeps the test body from running, so a machine without the font reports
        // a skip, not a row of failed comparisons.
        if (!QFontDatabase::families().contains(kGothic))
            GTEST_SKIP() << "fonts-ipafont-gothic is not installed";
    }
    // The defaults suit most tests: screen list, effects shown, help context 7. A test that needs
    // effects off changes the returned copy.
    FontDialogRequest request(FontFields f, FontList list = FontList::Screen, int help = 7) const
    {
        FontDialogRequest r;
        r.font = f;
        r.list = list;
        r.effects = true;
        r.helpContext = help;
        return r;
    }
    // Shows the dialog through the port and acts on it as the user would once it is up.
    std::optional<FontFields> drive(const FontDialogRequest& r, const std::function<void(FontDialogWindow&)>& act)
    {
        // Queued before showFont because that call returns only once the dialog has closed. The
        // callback therefore runs inside the dialog's event loop, while the locals it captures by
        // reference are still alive.
        QTimer::singleShot(0, [&] {
            // The zero timer may fire before the dialog has become the active modal widget, so the
            // callback waits for it.
            ASSERT_TRUE(waitFor([] { return QApplication::activeModalWidget() != nullptr; }));
            auto* dlg = qobject_cast<FontDialogWindow*>(QApplication::activeModalWidget());
            ASSERT_NE(dlg, nullptr);
            act(*dlg);
            // An act that confirms nothing, such as one that only presses F1, would leave showFont
            // waiting forever. Rejecting ends it, and drive() then returns no value.
            if (dlg->isVisible())
                dlg->reject();
        });
        return port.showFont(r);
    }
    static void typeInto(QLineEdit* e, const QString& text)
    {
        // Selecting first makes the typed text replace the preset: typing 12 over 9 must give 12,
        // not 912. Key events also pass through the edit as a user's would, which setText does not
        // do.
        e->selectAll();
        QTest::keyClicks(e, text);
    }
    // Goes through accept(), where the dialog checks its values, so a refused family or size
    // leaves the window open and the act can go on typing.
    static void ok(FontDialogWindow& d) { d.accept(); }
};
} // namespace

TEST_F(FontDialogTest, PresetFromTheFields)
{
    // The fields are name, size, bold, italic, strikethrough, underline and colour. Strikethrough
    // and underline differ here so that swapping the two would show.
    FontDialogWindow d(request({kGothic, 11, true, true, true, false, 255}));
    EXPECT_EQ(d.familyEdit()->text(), kGothic);
    ASSERT_NE(d.familyList()->currentItem(), nullptr);
    EXPECT_EQ(d.familyList()->currentItem()->text(), kGothic);
    EXPECT_EQ(d.styleList()->currentItem()->text(), QStringLiteral(u"太字 斜体"));
    EXPECT_EQ(d.sizeEdit()->text(), QStringLiteral("11"));
    EXPECT_EQ(d.sizeList()->currentItem()->text(), QStringLiteral("11"));
    EXPECT_TRUE(d.strikeoutBox()->isChecked());
    EXPECT_FALSE(d.underlineBox()->isChecked());
    EXPECT_EQ(d.colorBox()->currentText(), QStringLiteral(u"赤"));
    // The sample shows the preset: Japanese and Latin, in the font and colour.
    EXPECT_TRUE(d.sample()->text().contains(u'A'));
    EXPECT_TRUE(d.sample()->text().contains(QStringLiteral(u"あ")));
    EXPECT_EQ(d.sample()->font().family(), kGothic);
    EXPECT_TRUE(d.sample()->font().bold());
    EXPECT_TRUE(d.sample()->font().strikeOut());
    // The stored 255 is 0x0000FF with red in the low byte. Read as a Qt RGB number it would come
    // out blue.
    EXPECT_EQ(d.sample()->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    // A window nobody touched must give back exactly what it was given.
    EXPECT_EQ(d.fields(), (FontFields{kGothic, 11, true, true, true, false, 255}));
}

TEST_F(FontDialogTest, SixteenNamedColours)
{
    // Black is one of the sixteen, so no extra entry is added to the box and the count stays at
    // 16.
    FontDialogWindow d(request({kGothic, 9, false, false, false, false, 0}));
    const QStringList names{u"黒"_qs,   u"茶"_qs,  u"緑"_qs,     u"オリーブ"_qs, u"紺"_qs, u"紫"_qs,
                            u"青緑"_qs, u"灰色"_qs, u"銀色"_qs,   u"赤"_qs,       u"ライム"_qs, u"黄"_qs,
                            u"青"_qs,   u"赤紫"_qs, u"水色"_qs,   u"白"_qs};
    ASSERT_EQ(d.colorBox()->count(), 16);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(d.colorBox()->itemText(i), names[i]);
    EXPECT_EQ(d.colorBox()->itemData(9).value<uint32_t>(), 0x0000FFu);   // red in the low byte
    EXPECT_EQ(d.colorBox()->itemData(12).value<uint32_t>(), 0xFF0000u);  // blue in the high one
    // Silver has three equal bytes and reads the same in either byte order; the red and blue
    // entries are what pin the order down.
    EXPECT_EQ(d.colorBox()->itemData(8).value<uint32_t>(), 0xC0C0C0u);
}

TEST_F(FontDialogTest, ASystemColourComesBackAsItWent)
{
    // With its top bit set this value is not one of the sixteen RGB colours, and turning it into
    // one would lose which system colour was stored.
    const FontFields f{QStringLiteral(u"ＭＳ ゴシック"), 9, false, false, false, false, 0x80000008u};
    FontDialogWindow d(request(f));
    // Sixteen named colours plus one entry that holds the system colour, so that fields() has
    // something to return it from.
    EXPECT_EQ(d.colorBox()->count(), 17);
    // The classic name is offered, as a substitution whose font exists.
    EXPECT_EQ(d.familyList()->currentItem() ? d.familyList()->currentItem()->text() : QString(), f.name);
    EXPECT_EQ(d.fields(), f);
}

TEST_F(FontDialogTest, OkReturnsTheChangesWithTheSizeAsTyped)
{
    const auto got = drive(request({kGothic, 9, false, false, false, false, 0}), [&](FontDialogWindow& d) {
        // The half point must survive the dialog. Rounding to whole points happens later, in
        // ChooseFont.
        typeInto(d.sizeEdit(), QStringLiteral("10.5"));
        // Row 2 is bold without italic, as the expected fields below show.
        d.styleList()->setCurrentRow(2);
        d.underlineBox()->setChecked(true);
        d.colorBox()->setCurrentIndex(12);
        ok(d);
    });
    ASSERT_TRUE(got);
    EXPECT_EQ(*got, (FontFields{kGothic, 10.5, true, false, false, true, 0xFF0000u}));
}

TEST_F(FontDialogTest, CancelAfterChangesGivesNothing)
{
    const auto got = drive(request({kGothic, 9, false, false, false, false, 0}), [&](FontDialogWindow& d) {
        typeInto(d.sizeEdit(), QStringLiteral("20"));
        d.strikeoutBox()->setChecked(true);
        // The key goes to the size edit, where the user would still be typing, and has to travel
        // from there up to the dialog to cancel it.
        QTest::keyClick(d.sizeEdit(), Qt::Key_Escape);
    });
    EXPECT_FALSE(got);
}

TEST_F(FontDialogTest, OnlyAFamilyThatExistsAndASaneSizeCanBeConfirmed)
{
    bool stillOpen = false;
    const auto got = drive(request({kGothic, 9, false, false, false, false, 0}), [&](FontDialogWindow& d) {
        typeInto(d.familyEdit(), QStringLiteral("No Such Family 123"));
        ok(d);
        // The family is put right before the size is spoiled, so each refusal has a single cause.
        typeInto(d.familyEdit(), kGothic);
        typeInto(d.sizeEdit(), QStringLiteral("0"));
        ok(d);
        // Kept in a local because the window can no longer be asked once drive() has returned.
        stillOpen = d.isVisible();
        typeInto(d.sizeEdit(), QStringLiteral("12"));
        ok(d);
    });
    EXPECT_TRUE(stillOpen);
    // One message for the unknown family and one for size 0; the last OK passes silently. ASSERT
    // also guards the index below.
    ASSERT_EQ(ui.messages.size(), 2);
    EXPECT_EQ(ui.messages[0].icon, MsgIcon::Exclamation);
    ASSERT_TRUE(got);
    EXPECT_EQ(got->name, kGothic);
    EXPECT_EQ(got->size, 12);
}

TEST_F(FontDialogTest, HelpButtonAndF1OpenTheContext)
{
    // Context 3 differs from the helper's default of 7, which shows that the number comes from the
    // request.
    drive(request({kGothic, 9, false, false, false, false, 0}, FontList::Printer, 3), [&](FontDialogWindow& d) {
        auto* b = d.findChild<QPushButton*>(QStringLiteral("helpButton"));
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->text(), QStringLiteral(u"ヘルプ(&H)"));
        QTest::mouseClick(b, Qt::LeftButton);
        // F1 is pressed inside a child field, so help must work wherever the focus is and not just
        // on the window itself.
        QTest::keyClick(d.familyEdit(), Qt::Key_F1);
    });
    ASSERT_EQ(help.requests.size(), 2);
    for (const auto& r : help.requests) {
        EXPECT_EQ(r.command, HelpCommand::Context);
        EXPECT_EQ(r.context, 3);
    }
    // A help engine that cannot start is reported, and the dialog goes on.
    help.failure = QStringLiteral(u"ヘルプを開けません。");
    drive(request({kGothic, 9, false, false, false, false, 0}), [&](FontDialogWindow& d) {
        QTest::keyClick(d.familyEdit(), Qt::Key_F1);
    });
    EXPECT_EQ(ui.texts(), QStringList{*help.failure});
}

TEST_F(FontDialogTest, WithoutEffectsTheirFieldsComeBackAsTheyWent)
{
    // Both effects are on and the colour is not black, so a value that got lost would come back as
    // false or 0.
    FontDialogRequest r = request({kGothic, 9, false, false, true, true, 255});
    r.effects = false;
    const auto got = drive(r, [&](FontDialogWindow& d) {
        // Asks whether the group is hidden within the dialog, independent of whether the dialog
        // itself is on screen.
        EXPECT_FALSE(d.effectsGroup()->isVisibleTo(&d));
        // Changes the hidden box on purpose: the result must take the effects from the request,
        // not from the widgets.
        d.strikeoutBox()->setChecked(false);
        ok(d);
    });
    ASSERT_TRUE(got);
    EXPECT_TRUE(got->strikethru);
    EXPECT_TRUE(got->underline);
    EXPECT_EQ(got->color, 255u);
}

TEST(FontFamilies, PrinterListHoldsOnlyWhatPrintingCanEmbed)
{
    // This test does not use the fixture, so it registers the substitutions itself.
    RegisterFontSubstitutions();
    const QStringList printer = FontFamilies(FontList::Printer);
    const QStringList screen = FontFamilies(FontList::Screen);
    // An empty list would let the loop below pass without checking a single family.
    ASSERT_FALSE(printer.isEmpty());
    for (const QString& f : printer) {
        EXPECT_TRUE(screen.contains(f)) << f.toStdString();
        EXPECT_TRUE(QFontDatabase::isScalable(f)) << f.toStdString();
    }
    // Each family once, by its name alone, even where several foundries make it ("Nimbus Sans
    // [urw]" and "Nimbus Sans [UKWN]"); the name alone finds the family.
    const QStringList all = QFontDatabase::families();
    for (const QStringList& l : {printer, screen}) {
        // A set drops duplicates, so equal sizes mean that no name is listed twice.
        EXPECT_EQ(QSet<QString>(l.begin(), l.end()).size(), l.size());
        for (const QString& f : l) {
            EXPECT_FALSE(f.contains(QLatin1String(" ["))) << f.toStdString();
            // Only names that the database also holds with a foundry suffix are resolved. The
            // suffix is cut from the result before comparing, so "Nimbus Sans [urw]" counts as
            // "Nimbus Sans".
            if (!all.filter(f + QLatin1String(" [")).isEmpty()) {
                EXPECT_EQ(QFontInfo(QFont(f)).family().section(QLatin1String(" ["), 0, 0).toStdString(), f.toStdString());
            }
        }
    }
    // A stored classic name stays choosable, spelt as stored; a name that stands for nothing does not.
    const QStringList with = FontFamilies(FontList::Printer, {QStringLiteral(u"ＭＳ ゴシック"), QStringLiteral("Nowhere Sans")});
    EXPECT_TRUE(with.contains(QStringLiteral(u"ＭＳ ゴシック")));
    // Compared without regard to case, so the unknown name cannot slip in under another spelling.
    EXPECT_FALSE(with.contains(QStringLiteral("Nowhere Sans"), Qt::CaseInsensitive));
}
