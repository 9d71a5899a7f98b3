// The real program on a machine without a Japanese font (a font configuration of the Latin
// faces alone) says so once at start, before anything else; with the IPA fonts it says nothing.
#include "ProgramProcess.h"
#include "TestFiles.h"
#include "WaitFor.h"
#include "app/Environment.h"
#include "platform/Ui.h"

#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

namespace {
QStringList shownWindows(qint64 pid) { return desktop::Current().windowsOf(pid); }

bool isDialog(const QString& id) { return desktop::Current().kindOf(id) == desktop::WindowKind::Dialog; }

QStringList dialogsOf(qint64 pid)
{
    QStringList found;
    for (const QString& id : shownWindows(pid))
        if (isDialog(id))
            found << id;
    return found;
}

// The main window: shown, and not a dialog.
bool mainWindowShown(qint64 pid)
{
    for (const QString& id : shownWindows(pid))
        if (!isDialog(id))
            return true;
    return false;
}
} // namespace

TEST(JapaneseFont, ItsAbsenceIsSaidOnceAtStartAndNothingIsSaidWithIt)
{
    PASTREL_SKIP_WITHOUT_DESKTOP();
    ProgramUnderTest run;
    ASSERT_EQ(run.prepare(true).toStdString(), "");
    // The title window shown too: a window more that could bring the message again.
    putBytes(run.ini, "[Settei]\nTitleLogo=0\n");

    const struct {
        const char* what;
        const char* fonts;
        int messages;
    } cases[] = {
        {"Latin fonts alone", PASTREL_TEST_LATIN_FONTCONFIG, 1},
        {"with the IPA fonts", PASTREL_TEST_FONTCONFIG, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QProcessEnvironment env = run.environment();
        env.insert(QStringLiteral("FONTCONFIG_FILE"), QLatin1String(c.fonts));
        QProcess program;
        ASSERT_TRUE(run.launch(program, env));
        const qint64 pid = program.processId();

        int said = 0;
        // Each message waits for its answer; Return answers it. The start goes on afterwards.
        ASSERT_TRUE(waitFor([&] {
            const QStringList boxes = dialogsOf(pid);
            if (!boxes.isEmpty()) {
                ++said;
                EXPECT_EQ(desktop::Current().titleOf(boxes.first()), QString::fromUtf16(kAppTitle));
                EXPECT_FALSE(mainWindowShown(pid)) << "the message comes before the main window";
                desktop::Current().keysToFocus(boxes.first(), {QStringLiteral("Return")});
                waitFor([&] { return !shownWindows(pid).contains(boxes.first()); }, 5000);
            }
            return mainWindowShown(pid);
        }, 20000)) << "no main window";
        // Until the title window has gone and a while after: nothing more is said.
        QThread::msleep(2500);
        said += int(dialogsOf(pid).size());
        EXPECT_EQ(said, c.messages);
        StopProcess(program, 10000, 2000);
    }
}

// Readable without a Japanese font: plain ASCII, naming the packages that bring one.
TEST(JapaneseFont, TheMessageNeedsNoJapaneseFontAndNamesThePackages)
{
    const QString text = NoJapaneseFontMessage();
    for (QChar ch : text)
        EXPECT_TRUE(ch.unicode() == u'\n' || (ch.unicode() >= 0x20 && ch.unicode() < 0x7f)) << "U+" << std::hex << unsigned(ch.unicode());
    EXPECT_TRUE(text.contains(QStringLiteral("fonts-ipafont-gothic")));
    EXPECT_TRUE(text.contains(QStringLiteral("fonts-ipafont-mincho")));
}
