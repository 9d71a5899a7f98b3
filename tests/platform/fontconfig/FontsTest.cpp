// The one Japanese font of every window: its own glyphs for Latin and both widths of kana,
// whatever fonts a desktop theme had set per class.
#include "platform/fontconfig/Fonts.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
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

// The tests' own font configuration lists the install script's fonts alone: a font a user or a
// machine added is not seen by a test or by any program it starts. The control run without it
// shows that such a font would otherwise be found.
TEST(TestMachineFonts, OnlyTheInstallScriptsFontsAreListed)
{
    QTemporaryDir home;
    const QString extra = home.filePath(".fonts/PastrelExtraFace.ttf");
    ASSERT_TRUE(QDir().mkpath(home.filePath(".fonts")));
    ASSERT_TRUE(QFile::copy("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", extra));
    const auto listed = [&](bool ours) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", home.path());
        env.insert("XDG_DATA_HOME", home.filePath(".local/share"));
        env.insert("XDG_CACHE_HOME", home.filePath(".cache"));
        if (!ours)
            env.remove("FONTCONFIG_FILE");
        QProcess fcList;
        fcList.setProcessEnvironment(env);
        fcList.start("fc-list", {":", "file"});
        EXPECT_TRUE(fcList.waitForFinished(60000));
        return QString::fromUtf8(fcList.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    };
    const QStringList ours = listed(true);
    ASSERT_FALSE(ours.isEmpty());
    for (const QString& line : ours) {
        const QString file = QFileInfo(line.section(u':', 0, 0)).canonicalFilePath();
        EXPECT_TRUE(file.startsWith("/usr/share/fonts/opentype/ipafont-gothic/") || file.startsWith("/usr/share/fonts/opentype/ipafont-mincho/")
                    || file.startsWith("/usr/share/fonts/truetype/dejavu/DejaVu"))
            << line.toStdString();
        EXPECT_FALSE(file.contains("Condensed") || file.contains("ExtraLight")) << "a font of another package: " << line.toStdString();
    }
    EXPECT_TRUE(listed(false).join(u'\n').contains(extra)) << "the machine's own configuration reads ~/.fonts";
}
