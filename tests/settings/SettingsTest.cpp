/*
 * Checks how settings travel between a store of section, key and text and the AppState in memory.
 * Most tests fill a MemorySettingsStore, run LoadSettings on a fresh state and compare the
 * returned window place and the state with the expected values, including what bad or absent text
 * turns into. The writer tests look at the store's list of writes, whose order counts, and several
 * load the result again to prove that it comes back. Toolbar order parsing and the text forms of
 * numbers and flags are also tested directly. Each case builds its own store and state, so no case
 * depends on another.
 */
#include "settings/Settings.h"
#include "settings/NumberText.h"

#include "LogCapture.h"
#include "MemorySettingsStore.h"
#include "core/AppState.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {
// Places and screen sizes are in twips, 15 to a pixel.
const QSizeF kScreen(19200, 14400); // 1280 x 960 pixels
// Handed to LoadSettings as the default size of the display font. It differs from the print font's
// default of 8, so a mix-up of the two shows.
constexpr int16_t kWindowFontSize = 9;

// The sound rows must be filled before a load: LoadSettings reads the Sounds section under each
// row's key, and a row keeps the file given here when the stored text is empty. Tests index the
// rows in this order, 0 for the program start to 3 for the end of printing.
AppState freshState()
{
    AppState s;
    s.soundEvents = {SoundEvent{QStringLiteral(u"プログラムの起動"), QStringLiteral("not"), QStringLiteral("ProgStart")},
                     SoundEvent{QStringLiteral(u"プログラムの終了"), QStringLiteral("not"), QStringLiteral("ProgEnd")},
                     SoundEvent{QStringLiteral(u"印刷中止"), QStringLiteral("media/chord.wav"), QStringLiteral("PrintStop")},
                     SoundEvent{QStringLiteral(u"印刷終了"), QStringLiteral("media/tada.wav"), QStringLiteral("PrintEnd")}};
    return s;
}

// Turns a zero-terminated UTF-16 literal into a QString, which keeps the tables short and the
// Japanese names intact.
QString Q(const char16_t* s) { return QString::fromUtf16(s); }

// Logs every read, to check the order of the load.
class ReadLoggingStore : public MemorySettingsStore {
public:
    QStringList reads;
    // The read is noted before it is passed on, and the answer is the base store's, so a load
    // behaves just as it does with the plain store.
    QString ReadSetting(const QString& section, const QString& key) override
    {
        reads << section + u'/' + key;
        return MemorySettingsStore::ReadSetting(section, key);
    }
};

// Puts head at the front and rest in the entries behind it. A rest that differs from the parser's
// own values shows which entries the parser left alone. The head must not be longer than the
// array, as the loop does not check.
ToolbarOrder orderOf(std::initializer_list<int16_t> head, int16_t rest = 0)
{
    ToolbarOrder o;
    o.fill(rest);
    int i = 0;
    for (int16_t v : head)
        o[i++] = v;
    return o;
}

TEST(LoadSettings, EmptyStoreGivesEveryDefault)
{
    MemorySettingsStore store;
    AppState s = freshState();
    // Set to 1 so that the expected 0 below proves the load overwrites the option when its key is
    // absent, instead of leaving the old value.
    s.options.SecondStart = 1;
    const WindowPlace place = LoadSettings(store, s, kScreen, kWindowFontSize);

    EXPECT_EQ(place, (WindowPlace{1500, 1500, 5000, 3000, 0}));
    EXPECT_TRUE(s.ToolbarSwitch && s.StatusBarSwitch && s.SoundSwitch);
    EXPECT_EQ(s.TodayForm, 0);
    EXPECT_EQ(s.options, (Options{0, 0, 0, 0, 0, 0, 0}));
    // These three files come from freshState: with no stored text the load leaves the rows as they
    // were.
    EXPECT_EQ(s.soundEvents[0].file, u"not");
    EXPECT_EQ(s.soundEvents[2].file, u"media/chord.wav");
    EXPECT_EQ(s.soundEvents[3].file, u"media/tada.wav");
    EXPECT_EQ(s.displayFont, (FontSpec{Q(u"ＭＳ ゴシック"), kWindowFontSize, false, false, false, false, kColorWindowText}));
    EXPECT_EQ(s.printFont, (FontSpec{Q(u"System"), 8, false, false, false, false, kColorWindowText}));
    EXPECT_EQ(s.toolbarOrder, orderOf({0, 1, 2, 98, 3, 4, 5, 6, 7, 8, 9, 10, 11, 99}));
}

TEST(LoadSettings, ReadsKeysInItsOrder)
{
    ReadLoggingStore store;
    AppState s = freshState();
    LoadSettings(store, s, kScreen, kWindowFontSize);
    // The whole list is compared, so an extra, repeated or dropped read fails as well as a swapped
    // one. It has 19 reads up to BotanVis, seven for each of the two fonts, then the last two, 35
    // in all.
    QStringList expected = {"Position/MainTop", "Position/MainLeft", "Position/MainWidth", "Position/MainHeight",
                            "Position/MainWindowState", "Settei/ToolVis", "Settei/StatasVis", "Settei/SoundVis",
                            "Sounds/ProgStart", "Sounds/ProgEnd", "Sounds/PrintStop", "Sounds/PrintEnd",
                            "Settei/PosMemory", "Settei/TitleLogo", "Settei/WavPro", "Settei/Cyaret",
                            "Settei/TodayForm", "Settei/Pastrel", "Settei/BotanVis"};
    for (const char* role : {"Child", "Print"})
        for (const char* field : {"FontName", "FontSize", "FontBold", "FontItalic", "FontStrikethru", "FontUnderline", "Color"})
            expected << QStringLiteral("Font/%1%2").arg(QLatin1String(role), QLatin1String(field));
    expected << "Settei/ToolBar" << "Settei/SecondStart";
    EXPECT_EQ(store.reads, expected);
}

TEST(LoadSettings, WindowPlaceIsCheckedAgainstTheScreen)
{
    // An empty or blank size means the default, 5000 x 3000, but a size that is present and too
    // small, or no number, gives the room between start and screen edge: with a start of 1500 that
    // is 19200 - 1500 = 17700 wide and 14400 - 1500 = 12900 high. The limits themselves are too
    // small: 930 x 390 is refused, 931 x 391 is kept.
    const struct {
        // The stored texts stand in the order of the WindowPlace members, top before left. In the
        // row with "99999999999" and "1e9" the width is cut to the screen's 19200, which forces
        // left to 0, while the height reads as 1, is too small and becomes the room of 12900.
        const char16_t *top, *left, *width, *height, *state;
        WindowPlace expected;
    } cases[] = {
        {u"2000", u"3000", u"8000", u"6000", u"0", {2000, 3000, 8000, 6000, 0}},
        {u"0", u"0", u"", u"", u"", {1500, 1500, 5000, 3000, 0}},          // a stored 0 is not taken
        {u"-300", u"-15", u"   ", u" ", u"3", {1500, 1500, 5000, 3000, 0}}, // partly above or left of the screen
        {u"14400", u"19200", u"8000", u"6000", u"1", {1500, 1500, 8000, 6000, 1}},
        // Too large for the room beside the start: moved back onto the screen, whole.
        {u"14399", u"19199", u"8000", u"6000", u"2", {14400 - 6000, 19200 - 8000, 8000, 6000, 2}},
        {u"1500", u"1500", u"900", u"300", u"0", {1500, 1500, 17700, 12900, 0}}, // too small gives the room left
        {u"1500", u"1500", u"930", u"390", u"0", {1500, 1500, 17700, 12900, 0}},
        {u"1500", u"1500", u"931", u"391", u"0", {1500, 1500, 931, 391, 0}},
        {u"1500", u"1500", u"17700", u"12900", u"0", {1500, 1500, 17700, 12900, 0}}, // must be less than the room
        {u"1500", u"1500", u"99999999999", u"1e9", u"0", {1500, 0, 19200, 12900, 0}}, // at most the screen
        {u"  1234.5xyz", u"abc", u"5000.25", u"-3000", u"2.0", {1234.5, 1500, 5000.25, 14400 - 1234.5, 2}},
        {u"1500", u"1500", u"abc", u"abc", u"1.5", {1500, 1500, 17700, 12900, 0}},
    };
    for (const auto& c : cases) {
        MemorySettingsStore store;
        store.set("Position", "MainTop", Q(c.top));
        store.set("Position", "MainLeft", Q(c.left));
        store.set("Position", "MainWidth", Q(c.width));
        store.set("Position", "MainHeight", Q(c.height));
        // The state is not rounded: "2.0" is taken as 2, but "1.5" and "3" both give 0, the normal
        // state.
        store.set("Position", "MainWindowState", Q(c.state));
        AppState s = freshState();
        const WindowPlace p = LoadSettings(store, s, kScreen, kWindowFontSize);
        EXPECT_EQ(p, c.expected) << "top " << Q(c.top).toStdString() << " left " << Q(c.left).toStdString() << " -> "
                                 << p.top << "," << p.left << "," << p.width << "," << p.height << "," << p.state;
    }
}

// A place saved on a larger screen, or one whose size is missing or bad, comes back on the
// screen at no less than the default size (5000 x 3000), moved rather than cut to a sliver
// at the edge; a place that fits keeps its every number.
TEST(LoadSettings, APlaceThatDoesNotFitIsMovedOntoTheScreenWhole)
{
    // Lets the table speak in pixels while the load works in twips.
    const auto px = [](double pixels) { return pixels * 15; };
    // In twips the small screen is 15360 x 11520 and the medium one 19200 x 15360.
    const QSizeF small(px(1024), px(768)), medium(px(1280), px(1024));
    // For the small window near the corner, the start of left 18000 and top 15000 leaves 1200 x
    // 360 on the medium screen, too little for 6000 x 4500. The size is kept and the start moves
    // to left 19200 - 6000 = 13200 and top 15360 - 4500 = 10860. The tiny window near the corner
    // has 60 x 120 of room, so it grows to 5000 x 3000 first and is then moved in the same way.
    const struct {
        const char* what;
        QSizeF screen;
        double top, left; // stored
        const char16_t *width, *height;
        WindowPlace expected;
    } cases[] = {
        // Saved on a 2560 x 1440 screen: left 1000 px, top 600 px, 2000 x 600 px.
        {"wide place, small screen", small, px(600), px(1000), u"30000", u"9000", {px(768) - 9000, 0, px(1024), 9000, 0}},
        {"wide place, medium screen", medium, px(600), px(1000), u"30000", u"9000", {px(1024) - 9000, 0, px(1280), 9000, 0}},
        // Saved at the far right and bottom of a larger screen: kept whole, moved in.
        {"small window near the corner", medium, px(1000), px(1200), u"6000", u"4500",
         {px(1024) - 4500, px(1280) - 6000, 6000, 4500, 0}},
        // A size below the default that does not fit beside the start becomes the default size.
        {"tiny window near the corner", small, px(760), px(1020), u"1000", u"400", {px(768) - 3000, px(1024) - 5000, 5000, 3000, 0}},
        // No size stored: the default size, moved in where it would stand off the screen.
        {"no size, start near the corner", small, px(700), px(1000), u"", u"", {px(768) - 3000, px(1024) - 5000, 5000, 3000, 0}},
        {"no size, room enough", small, 1500, 1500, u"", u"", {1500, 1500, 5000, 3000, 0}},
        // A bad size gives the room beside the start, but never less than the default size.
        {"bad size, little room", small, px(740), px(1000), u"900", u"300", {px(768) - 3000, px(1024) - 5000, 5000, 3000, 0}},
        {"bad size, room enough", small, 1500, 1500, u"900", u"300", {1500, 1500, px(1024) - 1500, px(768) - 1500, 0}},
        // A place that fits keeps its numbers, small ones too.
        {"fits exactly", small, 1500, 1500, u"13860", u"10020", {1500, 1500, 13860, 10020, 0}},
        {"fits, small", small, px(700), px(900), u"931", u"391", {px(700), px(900), 931, 391, 0}},
        // A screen smaller than the default size: the whole screen.
        {"tiny screen", QSizeF(px(300), px(150)), px(100), px(100), u"30000", u"", {0, 0, px(300), px(150), 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MemorySettingsStore store;
        // QString::number writes a double with six significant digits and turns to an exponent for
        // larger values. The starts used here are whole numbers of at most five digits, so they
        // are stored exactly; a larger one could come out with an exponent, at which ReadNumber
        // stops.
        store.set("Position", "MainTop", QString::number(c.top));
        store.set("Position", "MainLeft", QString::number(c.left));
        store.set("Position", "MainWidth", Q(c.width));
        store.set("Position", "MainHeight", Q(c.height));
        AppState s = freshState();
        const WindowPlace p = LoadSettings(store, s, c.screen, kWindowFontSize);
        EXPECT_EQ(p, c.expected) << "got top " << p.top << " left " << p.left << " size " << p.width << " x " << p.height;
        // Apart from the exact numbers, each row must satisfy the general rule that the window
        // lies wholly on its screen. This also catches a wrong expected value in a new row.
        EXPECT_TRUE(p.left >= 0 && p.top >= 0 && p.left + p.width <= c.screen.width() && p.top + p.height <= c.screen.height());
    }
}

// The switches compare text, not numbers: " 0" and "00" would both read as 0, yet they leave the
// switch on. So does an empty text, which is why a new user sees the bars.
TEST(LoadSettings, OnlyTheTextZeroTurnsASwitchOff)
{
    const struct {
        const char16_t* text;
        bool on;
    } cases[] = {{u"0", false}, {u"1", true}, {u"", true}, {u" 0", true}, {u"0 ", true}, {u"00", true}, {u"-1", true}, {u"off", true}};
    for (const auto& c : cases) {
        for (const char* key : {"ToolVis", "StatasVis", "SoundVis"}) {
            MemorySettingsStore store;
            store.set("Settei", key, Q(c.text));
            AppState s = freshState();
            LoadSettings(store, s, kScreen, kWindowFontSize);
            // key is a plain char pointer; comparing it with a QLatin1String compares the
            // characters, where comparing it with a bare literal would compare addresses.
            const bool value = key == QLatin1String("ToolVis") ? s.ToolbarSwitch
                               : key == QLatin1String("StatasVis") ? s.StatusBarSwitch : s.SoundSwitch;
            EXPECT_EQ(value, c.on) << key << "=" << Q(c.text).toStdString();
        }
    }
}

TEST(LoadSettings, OptionsTakeOnlyOne)
{
    // The number is rounded first and then has to be exactly 1: "1.4" becomes 1 and counts, "0.5"
    // goes to the even 0 and "1.5" to 2, and both give 0. "65537" guards against a plain cut to
    // sixteen bits, which would leave 1 and turn the option on.
    const struct {
        const char16_t* text;
        int16_t value;
    } cases[] = {{u"1", 1}, {u"0", 0}, {u"2", 0}, {u"-1", 0}, {u"1.4", 1}, {u"0.5", 0}, {u"1.5", 0},
                 {u" 1abc", 1}, {u"yes", 0}, {u"", 0}, {u"65537", 0}, {u"99999999999999999999", 0}};
    // SecondStart is left out because it keeps other values than 0 and 1; it has its own test.
    const char* keys[] = {"PosMemory", "TitleLogo", "WavPro", "Cyaret", "Pastrel", "BotanVis"};
    for (const auto& c : cases) {
        for (const char* key : keys) {
            MemorySettingsStore store;
            store.set("Settei", key, Q(c.text));
            AppState s = freshState();
            LoadSettings(store, s, kScreen, kWindowFontSize);
            const Options& o = s.options;
            // The last branch takes whatever key is left as BotanVis, so a key added to the list
            // above needs its own branch here.
            const int16_t got = QLatin1String(key) == QLatin1String("PosMemory") ? o.PosMemory
                                : QLatin1String(key) == QLatin1String("TitleLogo") ? o.TitleLogo
                                : QLatin1String(key) == QLatin1String("WavPro")    ? o.WavPro
                                : QLatin1String(key) == QLatin1String("Cyaret")    ? o.Cyaret
                                : QLatin1String(key) == QLatin1String("Pastrel")   ? o.Pastrel
                                                                                   : o.BotanVis;
            EXPECT_EQ(got, c.value) << key << "=" << Q(c.text).toStdString();
        }
    }
}

TEST(LoadSettings, SecondStartAndTodayForm)
{
    // Both keys get the same text to show their different limits. SecondStart keeps any number
    // that fits sixteen bits after rounding, so "3" stays 3 and "32768" falls to 0; TodayForm
    // allows just 0 to 2, so "3" becomes 0. "1.5" and "2.5" both round to the even 2, and "1e400"
    // reads as 1 because the number ends at the e.
    const struct {
        const char16_t* text;
        int16_t secondStart;
        int16_t todayForm;
    } cases[] = {
        {u"", 0, 0},     {u"1", 1, 1},        {u"2", 2, 2},         {u"3", 3, 0},   {u"-1", -1, 0},
        {u"1.5", 2, 2},  {u"2.5", 2, 2},      {u"0.5", 0, 0},       {u"abc", 0, 0}, {u"32767", 32767, 0},
        {u"32768", 0, 0}, {u"-99999", 0, 0},  {u"1e400", 1, 1},
    };
    for (const auto& c : cases) {
        MemorySettingsStore store;
        store.set("Settei", "SecondStart", Q(c.text));
        store.set("Settei", "TodayForm", Q(c.text));
        AppState s = freshState();
        LoadSettings(store, s, kScreen, kWindowFontSize);
        EXPECT_EQ(s.options.SecondStart, c.secondStart) << Q(c.text).toStdString();
        EXPECT_EQ(s.TodayForm, c.todayForm) << Q(c.text).toStdString();
    }
}

// A value the load cannot take and replaces by its default leaves one line naming its key.
TEST(LoadSettings, AValueOutOfRangeIsLoggedByItsKey)
{
    // An absent or empty value is normal and stays silent, as does a font size of 0. A warning is
    // due when a number was stored but cannot be used, such as 40000, which is more than the
    // sixteen-bit limit of 32767.
    const struct {
        const char* section;
        const char* key;
        const char16_t* text;
        bool logged;
    } cases[] = {
        {"Settei", "TodayForm", u"3", true},
        {"Settei", "TodayForm", u"-1", true},
        {"Settei", "TodayForm", u"2", false},
        {"Settei", "TodayForm", u"", false},
        {"Font", "ChildFontSize", u"40000", true},
        {"Font", "PrintFontSize", u"-5", true},
        {"Font", "ChildFontSize", u"12", false},
        {"Font", "ChildFontSize", u"0", false}, // 0 asks for the default
        {"Settei", "ToolBar", u"1,2,99999", true},
        {"Settei", "ToolBar", u"1,2,3", false},
    };
    for (const auto& c : cases) {
        MemorySettingsStore store;
        store.set(c.section, c.key, Q(c.text));
        AppState s = freshState();
        // The capture has to be in place before the load runs, and a new one for each row keeps
        // the lines of earlier rows out of the count.
        LogCapture log;
        LoadSettings(store, s, kScreen, kWindowFontSize);
        const QStringList logged = log.warnings("pastrel.settings");
        const std::string what = std::string(c.key) + "=" + Q(c.text).toStdString() + ": " + log.dump();
        // Exactly one line is wanted, so the unset keys must not warn either. A wrong count ends
        // the test here, before logged[0] is reached on an empty list.
        ASSERT_EQ(logged.size(), c.logged ? 1 : 0) << what;
        if (c.logged)
            EXPECT_TRUE(logged[0].contains(QLatin1String(c.key)) && logged[0].contains(Q(c.text))) << what;
    }
}

TEST(LoadSettings, FontKeysAndTheirChecks)
{
    // One flag text is used for all four style keys. Sizes round half to even, so "10.5" gives 10
    // and "11.5" gives 12, and a size that rounds to 0, is negative or exceeds sixteen bits falls
    // back to the default. A colour that rounds to 0 or does not fit 32 bits without a sign
    // becomes kColorWindowText.
    const struct {
        const char16_t *name, *size, *flag, *color;
        FontSpec expected; // over the display defaults
    } cases[] = {
        {u"  Arial  ", u"12", u"1", u"255", {Q(u"Arial"), 12, true, true, true, true, 255}},
        {u"   ", u"0", u"0", u"0", {Q(u"ＭＳ ゴシック"), kWindowFontSize, false, false, false, false, kColorWindowText}},
        {u"ＭＳ 明朝", u"-5", u"2", u"-255", {Q(u"ＭＳ 明朝"), kWindowFontSize, false, false, false, false, kColorWindowText}},
        {u"x", u"10.5", u"1.0", u"2147483656", {Q(u"x"), 10, true, true, true, true, 0x80000008u}},
        {u"x", u"11.5", u"1.5", u"16777215.4", {Q(u"x"), 12, false, false, false, false, 16777215u}},
        {u"x", u"0.3", u"1abc", u"0.4", {Q(u"x"), kWindowFontSize, true, true, true, true, kColorWindowText}},
        {u"x", u"40000", u"", u"4294967296", {Q(u"x"), kWindowFontSize, false, false, false, false, kColorWindowText}},
    };
    for (const auto& c : cases) {
        MemorySettingsStore store;
        for (const char* prefix : {"ChildFont", "PrintFont"}) {
            const QString p = QLatin1String(prefix);
            store.set("Font", p + "Name", Q(c.name));
            store.set("Font", p + "Size", Q(c.size));
            for (const char* f : {"Bold", "Italic", "Strikethru", "Underline"})
                store.set("Font", p + QLatin1String(f), Q(c.flag));
        }
        // The colour keys lack the word Font that the other keys of a role carry, so they cannot
        // be built from the prefix above.
        store.set("Font", "ChildColor", Q(c.color));
        store.set("Font", "PrintColor", Q(c.color));
        AppState s = freshState();
        LoadSettings(store, s, kScreen, kWindowFontSize);
        EXPECT_EQ(s.displayFont, c.expected) << Q(c.name).toStdString() << " size " << Q(c.size).toStdString()
                                             << " -> " << s.displayFont.name.toStdString() << " " << s.displayFont.size
                                             << " color " << s.displayFont.color;
        // The print font is expected to differ from the display font just in its defaults, so
        // those are swapped here. This works as long as no row stores the display default itself:
        // a stored size of 9 would be taken for a default and wrongly changed to 8.
        FontSpec print = c.expected;
        if (print.name == Q(u"ＭＳ ゴシック"))
            print.name = Q(u"System");
        if (print.size == kWindowFontSize)
            print.size = 8;
        EXPECT_EQ(s.printFont, print) << Q(c.name).toStdString();
    }
}

TEST(LoadSettings, SoundNamesKeepCaseButNotMeansNoSound)
{
    // "NOT" is brought to the lower-case word that stands for no sound, while "nothing.wav", which
    // merely begins with it, stays a file name. The empty text for PrintStop leaves the file that
    // freshState put there.
    MemorySettingsStore store;
    store.set("Sounds", "ProgStart", "NOT");
    store.set("Sounds", "ProgEnd", "/home/u/Sounds/Bye.WAV");
    store.set("Sounds", "PrintStop", "");
    store.set("Sounds", "PrintEnd", "nothing.wav");
    AppState s = freshState();
    LoadSettings(store, s, kScreen, kWindowFontSize);
    EXPECT_EQ(s.soundEvents[0].file, u"not");
    EXPECT_EQ(s.soundEvents[1].file, u"/home/u/Sounds/Bye.WAV");
    EXPECT_EQ(s.soundEvents[2].file, u"media/chord.wav");
    EXPECT_EQ(s.soundEvents[3].file, u"nothing.wav");
}

TEST(ParseToolbarOrder, PiecesBecomeEntries)
{
    QStringList n61, n62, n100;
    // Sixty pieces running through 0 to 20 and a closing 99 make 61, as many as the order holds.
    // The 62-piece text must therefore give the same result, its last 5 having no place to go.
    for (int i = 0; i < 60; ++i)
        n61 << QString::number(i % 21);
    n61 << "99";
    n62 = n61;
    n62 << "5";
    // Far more pieces than entries and no end mark: the parser has to stop at the end of the array
    // by itself.
    for (int i = 0; i < 100; ++i)
        n100 << "98";
    ToolbarOrder all98;
    all98.fill(98);
    ToolbarOrder from61;
    for (int i = 0; i < 60; ++i)
        from61[i] = int16_t(i % 21);
    from61[60] = 99;

    // A piece without a leading number becomes 0, so "x4" gives 0, while "1.5" and "2.5" both
    // round to 2. A piece that does not fit sixteen bits spoils the whole text: "3,40000,4" yields
    // the 14 default entries, not 3 followed by a gap.
    const struct {
        QString text;
        ToolbarOrder expected; // parsed over entries that are all 7
    } cases[] = {
        {"3,98,4,99", orderOf({3, 98, 4, 99}, 7)},
        {"99", orderOf({99}, 7)},
        {"", orderOf({0}, 7)},                   // one empty piece
        {",,3,", orderOf({0, 0, 3, 0}, 7)},     // stray commas are empty pieces
        {" 3, 98 ,x4,1.5,2.5", orderOf({3, 98, 0, 2, 2}, 7)},
        {"-1,50,21", orderOf({-1, 50, 21}, 7)}, // values are the layout's to skip
        {n61.join(','), from61},
        {n62.join(','), from61},                 // a 62nd piece is ignored
        {n100.join(','), all98},
        {"3,40000,4", orderOf({0, 1, 2, 98, 3, 4, 5, 6, 7, 8, 9, 10, 11, 99}, 7)}, // no fit: the default text
    };
    for (const auto& c : cases) {
        ToolbarOrder order;
        // Entries behind the last piece must still be 7 afterwards, which shows that the parser
        // leaves them alone rather than clearing them.
        order.fill(7);
        ParseToolbarOrder(c.text, order);
        EXPECT_EQ(order, c.expected) << c.text.left(60).toStdString();
    }
}

TEST(ParseToolbarOrder, StoredTextComesBack)
{
    // The text ends with the first 99, so whatever stands behind it in the order is lost: 99, 3, 4
    // is stored as "99".
    const struct {
        ToolbarOrder order;
        const char* text;
    } cases[] = {
        {orderOf({0, 1, 2, 98, 3, 4, 5, 6, 7, 8, 9, 10, 11, 99}), "0,1,2,98,3,4,5,6,7,8,9,10,11,99"},
        {orderOf({99, 3, 4}), "99"},
        {orderOf({3, 98, 4, 99, 5, 6}), "3,98,4,99"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ToolbarOrderText(c.order), QLatin1String(c.text));
        ToolbarOrder back{};
        ParseToolbarOrder(ToolbarOrderText(c.order), back);
        // One piece more than there are commas. The comparison covers these entries alone, because
        // those behind the end mark are not in the text and differ after reading back.
        const qsizetype n = QString::fromLatin1(c.text).count(u',') + 1;
        EXPECT_TRUE(std::equal(back.begin(), back.begin() + n, c.order.begin())) << c.text;
    }
    // Without an end mark the writer has nothing to stop at but the end of the array, so it writes
    // one piece for each entry.
    ToolbarOrder noEnd;
    noEnd.fill(98);
    EXPECT_EQ(ToolbarOrderText(noEnd).split(u',').size(), kToolbarOrderSize);
}

TEST(LoadSettings, EmptyToolBarTextGivesTheDefault)
{
    MemorySettingsStore store;
    // Parsed directly, an empty text is one empty piece and gives a single 0. The load has to
    // treat it as an absent value instead and use the default order.
    store.set("Settei", "ToolBar", "");
    AppState s = freshState();
    // The 5s remain behind the 14 default entries, since the load writes no further than the
    // default text reaches.
    s.toolbarOrder.fill(5);
    LoadSettings(store, s, kScreen, kWindowFontSize);
    EXPECT_EQ(s.toolbarOrder, orderOf({0, 1, 2, 98, 3, 4, 5, 6, 7, 8, 9, 10, 11, 99}, 5));
}

// Whatever the store holds, the program starts on the screen with values it can work with.
TEST(LoadSettings, GarbageInEveryKeyStartsSafely)
{
    // 5000 nines exceed the range of a double and read as infinity, so the checks for place, size
    // and colour must cope with infinite values of either sign.
    const QString huge = QString(5000, u'9');
    // Some number parsers accept "nan" and "inf" as numbers, and a NaN would slip through plain
    // range comparisons. QString(u'\0') is one zero character, which is not the same as an empty
    // text.
    const QString garbage[] = {"", "   ", "abc", "-1", "-99999", "1e308", huge, "-" + huge, ",,,,", "0.5", "\"1\"",
                               QStringLiteral(u"１"), "99,99,99", QString(300, u','), QString(u'\0'), "nan", "inf"};
    const char* settei[] = {"TodayForm", "ToolVis", "StatasVis", "SoundVis", "ToolBar", "SecondStart", "TitleLogo",
                            "BotanVis", "Cyaret", "WavPro", "PosMemory", "Pastrel"};
    for (const QString& g : garbage) {
        MemorySettingsStore store;
        for (const char* k : {"MainTop", "MainLeft", "MainWidth", "MainHeight", "MainWindowState"})
            store.set("Position", k, g);
        for (const char* k : settei)
            store.set("Settei", k, g);
        for (const char* k : {"ProgStart", "ProgEnd", "PrintStop", "PrintEnd"})
            store.set("Sounds", k, g);
        for (const char* p : {"Child", "Print"})
            for (const char* f : {"FontName", "FontSize", "FontBold", "FontItalic", "FontStrikethru", "FontUnderline", "Color"})
                store.set("Font", QLatin1String(p) + QLatin1String(f), g);
        AppState s = freshState();
        // Declared outside the macro because ASSERT_NO_THROW runs its statement in a block of its
        // own, and the checks below need the result.
        WindowPlace p;
        ASSERT_NO_THROW(p = LoadSettings(store, s, kScreen, kWindowFontSize)) << g.left(20).toStdString();
        const std::string what = g.left(20).toStdString();
        // Exact results are the business of the other tests; here each piece of garbage must
        // merely end within the limits the program relies on.
        EXPECT_TRUE(p.top >= 0 && p.left >= 0 && p.width > 0 && p.height > 0) << what;
        EXPECT_LE(p.top + p.height, kScreen.height()) << what;
        EXPECT_LE(p.left + p.width, kScreen.width()) << what;
        EXPECT_TRUE(p.state >= 0 && p.state <= 2) << what;
        EXPECT_TRUE(s.TodayForm >= 0 && s.TodayForm <= 2) << what;
        EXPECT_GT(s.displayFont.size, 0) << what;
        EXPECT_GT(s.printFont.size, 0) << what;
        EXPECT_FALSE(s.displayFont.name.trimmed().isEmpty()) << what;
        // SecondStart is not in this list, as a stored -1 is kept as -1.
        for (int16_t o : {s.options.TitleLogo, s.options.BotanVis, s.options.Cyaret, s.options.WavPro,
                          s.options.PosMemory, s.options.Pastrel})
            EXPECT_TRUE(o == 0 || o == 1) << what;
        // An empty file name would mean neither a sound nor "not", so it must not come out of a
        // load.
        for (const SoundEvent& row : s.soundEvents)
            EXPECT_FALSE(row.file.isEmpty()) << what;
    }
}

TEST(SaveSettings, WritesPlaceOnlyInTheNormalState)
{
    // A PosMemory of 1 keeps the whole Position section from being written, the state included.
    // With 0, a window that is not in the normal state writes its state alone. The left of -150 is
    // written as it is, although a later load would replace it by 1500.
    const struct {
        int16_t posMemory;
        int state;
        QStringList expected;
    } cases[] = {
        {0, 0, {"Position/MainTop=1234.5", "Position/MainLeft=-150", "Position/MainWidth=8205", "Position/MainHeight=4155",
                "Position/MainWindowState=0", "Settei/TodayForm=2", "Settei/ToolVis=0", "Settei/StatasVis=1", "Settei/SoundVis=0"}},
        {0, 2, {"Position/MainWindowState=2", "Settei/TodayForm=2", "Settei/ToolVis=0", "Settei/StatasVis=1", "Settei/SoundVis=0"}},
        {0, 1, {"Position/MainWindowState=1", "Settei/TodayForm=2", "Settei/ToolVis=0", "Settei/StatasVis=1", "Settei/SoundVis=0"}},
        {1, 0, {"Settei/TodayForm=2", "Settei/ToolVis=0", "Settei/StatasVis=1", "Settei/SoundVis=0"}},
    };
    for (const auto& c : cases) {
        MemorySettingsStore store;
        AppState s = freshState();
        s.options.PosMemory = c.posMemory;
        s.TodayForm = 2;
        s.ToolbarSwitch = false;
        s.StatusBarSwitch = true;
        s.SoundSwitch = false;
        SaveSettings(store, s, WindowPlace{1234.5, -150, 8205, 4155, c.state});
        EXPECT_EQ(store.writes, c.expected) << "PosMemory " << c.posMemory << " state " << c.state;
    }
}

TEST(SaveSettings, AFailingWriteStopsIt)
{
    MemorySettingsStore store;
    store.readOnly = true;
    AppState s = freshState();
    // The store's error must reach the caller, and the empty list of writes shows that nothing was
    // recorded before it.
    EXPECT_THROW(SaveSettings(store, s, WindowPlace{}), PlatformError);
    EXPECT_TRUE(store.writes.isEmpty());
}

TEST(SaveSettings, MaximisedExitKeepsTheLastNormalPlace)
{
    MemorySettingsStore store;
    AppState s = freshState();
    SaveSettings(store, s, WindowPlace{2000, 3000, 8000, 6000, 0});
    // The state of 2 makes this save write MainWindowState alone, so the screen-filling 19200 x
    // 14000 does not replace the four numbers of the save before. The next start can then open
    // maximised and still return to 2000, 3000, 8000, 6000.
    SaveSettings(store, s, WindowPlace{0, 0, 19200, 14000, 2});
    AppState next = freshState();
    EXPECT_EQ(LoadSettings(store, next, kScreen, kWindowFontSize), (WindowPlace{2000, 3000, 8000, 6000, 2}));
}

TEST(SettingsValueForms, PlaceTextIsTheSingleValueWithoutExponent)
{
    // The text carries single precision: near 123456789 such values lie 8 apart, so it becomes
    // 123456792. An exponent must not appear because ReadNumber ends at the e: "1e+07" would come
    // back as 1 instead of 10000000.
    const struct {
        double value;
        const char* text;
    } cases[] = {{1500, "1500"}, {-150, "-150"}, {1234.5, "1234.5"}, {0, "0"}, {0.1, "0.1"},
                 {1e7, "10000000"}, {123456789, "123456792"}, {1234.5678, "1234.5677"}};
    for (const auto& c : cases) {
        EXPECT_EQ(PlaceText(c.value), QLatin1String(c.text)) << c.value;
        // Both sides are narrowed to float, since the digits beyond single precision are already
        // gone from the text.
        EXPECT_EQ(static_cast<float>(ReadNumber(PlaceText(c.value))), static_cast<float>(c.value)) << c.value;
    }
    EXPECT_EQ(FlagText(true), u"1");
    EXPECT_EQ(FlagText(false), u"0");
}

TEST(SettingsValueForms, FontRecordRoundTrips)
{
    MemorySettingsStore store;
    // The two fonts have opposite flags, on-off-on-off here and off-on-off-on below, so a writer
    // or reader that swaps neighbouring flags or the two roles is found out.
    const FontSpec display{Q(u"ＭＳ 明朝"), 14, true, false, true, false, 0x80000008u};
    const FontSpec print{Q(u"Courier New"), 10, false, true, false, true, 0x00FF8040u};
    WriteFontSpec(store, FontRole::Display, display);
    WriteFontSpec(store, FontRole::Print, print);
    EXPECT_EQ(store.writes.first(), Q(u"Font/ChildFontName=ＭＳ 明朝"));
    // Seven keys are written for a font, the colour last, hence index 6. The value 0x80000008 has
    // its top bit set and must be written without a sign, as 2147483656; a negative number would
    // not be accepted on reading.
    EXPECT_EQ(store.writes.at(6), Q(u"Font/ChildColor=2147483656"));
    AppState s = freshState();
    LoadSettings(store, s, kScreen, kWindowFontSize);
    EXPECT_EQ(s.displayFont, display);
    EXPECT_EQ(s.printFont, print);
}
} // namespace

// What each dialog's OK writes: its keys in their fixed order, and what LoadSettings reads back.
TEST(SettingsWriters, KeysInOrderAndReadBack)
{
    MemorySettingsStore store;
    AppState written = freshState();
    // With end marks everywhere, the four entries set below are followed by 99. The fourth is a
    // real 0, which must be stored like any other entry and not be taken for an unused place.
    written.toolbarOrder.fill(kOrderEnd);
    for (int i = 0; i < 4; ++i)
        written.toolbarOrder[i] = int16_t(std::array{3, 98, 12, 0}[i]);
    // The half-width Japanese letters check that a name outside ASCII passes through the store
    // unchanged.
    written.soundEvents[kProgStart].file = Q(u"/home/u/ﾁｬｲﾑ.wav");
    written.soundEvents[kPrintEnd].file = Q(u"not");
    // The values are given by position and come out of WriteOptions in the same order, SecondStart
    // first, so a change in the member order of Options shows up in the list below.
    written.options = Options{1, 0, 1, 1, 0, 1, 1};

    WriteToolbarOrder(store, written.toolbarOrder);
    WriteSoundFiles(store, written.soundEvents);
    WriteOptions(store, written.options);
    EXPECT_EQ(store.writes, (QStringList{
                                Q(u"Settei/ToolBar=3,98,12,0,99"),
                                Q(u"Sounds/ProgStart=/home/u/ﾁｬｲﾑ.wav"),
                                Q(u"Sounds/ProgEnd=not"),
                                Q(u"Sounds/PrintStop=media/chord.wav"),
                                Q(u"Sounds/PrintEnd=not"),
                                Q(u"Settei/SecondStart=1"),
                                Q(u"Settei/TitleLogo=0"),
                                Q(u"Settei/BotanVis=1"),
                                Q(u"Settei/Cyaret=1"),
                                Q(u"Settei/WavPro=0"),
                                Q(u"Settei/PosMemory=1"),
                                Q(u"Settei/Pastrel=1"),
                            }));

    // Starts from the defaults again, so values that match afterwards come from the store and not
    // from the state that was written.
    AppState read = freshState();
    LoadSettings(store, read, kScreen, kWindowFontSize);
    // Entries past the end mark are not stored.
    EXPECT_TRUE(std::equal(written.toolbarOrder.begin(), written.toolbarOrder.begin() + 5, read.toolbarOrder.begin()));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(read.soundEvents[i].file, written.soundEvents[i].file) << i;
    EXPECT_EQ(read.options, written.options);
}

TEST(SettingsWriters, StopAtTheFirstFailingWrite)
{
    MemorySettingsStore store;
    store.readOnly = true;
    // The error has to leave WriteOptions at its first key, with no later key recorded.
    EXPECT_THROW(WriteOptions(store, Options{}), PlatformError);
    EXPECT_TRUE(store.writes.isEmpty());
}
