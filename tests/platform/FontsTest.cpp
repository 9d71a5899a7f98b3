// The one Japanese font of every window: its own glyphs for Latin and both widths of kana,
// whatever fonts a desktop theme had set per class.
#include "platform/Fonts.h"

#include <QApplication>
#include <QFontInfo>
#include <QRawFont>
#include <gtest/gtest.h>

TEST(UiFont, EveryWindowClassDrawsLatinKanaAndKanjiInTheOneFamily)
{
    const QFont before = QApplication::font();
    // A theme's fonts for some classes, as a desktop may hand them to the program.
    QFont themed(QStringLiteral("DejaVu Sans"));
    themed.setPointSize(11);
    QApplication::setFont(themed, "QMenu");
    QApplication::setFont(themed, "QMessageBox");

    UseJapaneseUiFont();
    const QString family = JapaneseUiFamily();
    ASSERT_FALSE(family.isEmpty()) << "no Japanese font installed";
    const QString sample = QStringLiteral(u"ｸﾘｯﾌﾟﾎﾞｰﾄﾞ(ﾋﾞｯﾄﾏｯﾌﾟ) 印刷フォントの選択 No.1 OK(&Y) ｷｬﾝｾﾙ Pastrel for Windows");
    for (const char* cls : {"QWidget", "QMenu", "QMenuBar", "QMessageBox", "QLabel", "QListWidget", "QPushButton",
                            "QStatusBar", "QToolTip"}) {
        SCOPED_TRACE(cls);
        const QFont f = QApplication::font(cls);
        EXPECT_EQ(QFontInfo(f).family(), family);
        EXPECT_EQ(f.pointSizeF(), before.pointSizeF()) << "the desktop's size is kept";
        // The primary font's own glyphs: QFontMetrics::inFont would count fallback fonts too.
        const QRawFont raw = QRawFont::fromFont(f);
        for (char32_t ch : sample.toUcs4())
            EXPECT_TRUE(raw.supportsCharacter(ch)) << "U+" << std::hex << unsigned(ch);
    }
    QApplication::setFont(before);
}
