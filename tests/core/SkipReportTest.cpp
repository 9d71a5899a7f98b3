#include "core/SkipReport.h"

#include "LogCapture.h"
#include "RecordingUi.h"
#include "platform/PlatformError.h"

#include <gtest/gtest.h>

namespace {
// Every skipped step is logged as it fails, in its caller's category, also one that a later
// failure replaces before the user is told; the one message stays the only thing shown.
TEST(SkipReport, EachFailureIsLoggedOnceInTheCallersCategory)
{
    RecordingUi ui;
    LogCapture log;
    SkipReport report(ui, lcMemory);
    report.step([] {});
    report.step([] { throw PlatformError(QStringLiteral(u"ファイル「/m/pttxt1.dat」を開けません")); });
    report.fail(QStringLiteral(u"二つ目"));
    report.report();
    report.report();

    const QStringList logged = log.warnings("pastrel.memory");
    ASSERT_EQ(logged.size(), 2) << log.dump();
    EXPECT_TRUE(logged[0].contains(QStringLiteral("/m/pttxt1.dat"))) << log.dump();
    EXPECT_TRUE(logged[1].contains(QStringLiteral(u"二つ目"))) << log.dump();
    EXPECT_EQ(log.lines().size(), 2) << log.dump();
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages[0].text, QStringLiteral(u"二つ目"));
}

TEST(SkipReport, WithoutACategoryItIsTheProgramsAndQuietByDefault)
{
    RecordingUi ui;
    {
        LogCapture log;
        SkipReport report(ui);
        report.step([] { throw PlatformError(QStringLiteral("x")); });
        EXPECT_EQ(log.warnings("pastrel.app").size(), 1) << log.dump();
    }
    LogCapture quiet{QString()};
    SkipReport report(ui, lcMemory);
    report.step([] { throw PlatformError(QStringLiteral("x")); });
    report.report();
    EXPECT_TRUE(quiet.lines().isEmpty()) << quiet.dump();
}
} // namespace
