// What the program hands the viewer, on its command line and over its socket.
#include "help/HelpRequest.h"

#include <gtest/gtest.h>

namespace {
// The fields are file, command, key and context number. The sixth row adds a fifth value, 2^53 +
// 1: passed through a double it would come back as 9007199254740992, and the comparison would
// fail.
const HelpRequest kRequests[] = {
    {QStringLiteral("/opt/pastrel/PT32.HLP"), HelpCommand::Contents, {}, 0},
    {QStringLiteral(u"/home/利用者/My Apps/PT32.HLP"), HelpCommand::PartialKey, {}, 0},
    {QStringLiteral("/p/PT32.HLP"), HelpCommand::PartialKey, QStringLiteral(u"ツール \"バー\"\n--file x"), 0},
    {QStringLiteral("/p/PT32.HLP"), HelpCommand::HelpOnHelp, {}, 0},
    {QStringLiteral("/p/PT32.HLP"), HelpCommand::Context, {}, 12},
    {QStringLiteral("/p/PT32.HLP"), HelpCommand::Context, {}, 8, 9'007'199'254'740'993}, // past a double's digits
    {QString(), HelpCommand::Contents, {}, 0}, // no help file set: the viewer says so
};
} // namespace

// Each request makes both round trips, through the argument list and through the encoded line, and
// must compare equal to what went in. A field that only one of the two writers carries shows up
// here.
TEST(HelpRequest, SurvivesTheCommandLineAndTheSocketWhole)
{
    for (const HelpRequest& r : kRequests) {
        SCOPED_TRACE(r.file.toStdString() + " " + r.key.toStdString());
        EXPECT_EQ(ParseHelpRequestArguments(HelpRequestArguments(r)), r);
        const QByteArray line = EncodeHelpRequest(r);
        EXPECT_TRUE(line.endsWith('\n'));
        // The third row's key holds a line break, so a raw copy of it would put a second newline
        // in the line and cut the message in two.
        EXPECT_EQ(line.count('\n'), 1); // one line, whatever the key holds
        EXPECT_EQ(DecodeHelpRequest(line), r);
    }
}

TEST(HelpRequest, RefusesWhatIsNotARequest)
{
    // Each list breaks one thing. Command 2 is a number but still refused, and the last two are
    // complete requests spoilt by an optional value that is not a number.
    const QStringList badArgs[] = {
        {},
        {QStringLiteral("--command"), QStringLiteral("3")},                                   // no file
        {QStringLiteral("--file"), QStringLiteral("/p")},                                     // no command
        {QStringLiteral("--file"), QStringLiteral("/p"), QStringLiteral("--command"), QStringLiteral("2")},
        {QStringLiteral("--file"), QStringLiteral("/p"), QStringLiteral("--command"), QStringLiteral("x")},
        {QStringLiteral("--file"), QStringLiteral("/p"), QStringLiteral("--command"), QStringLiteral("1"),
         QStringLiteral("--context"), QStringLiteral("eight")},
        {QStringLiteral("--file"), QStringLiteral("/p"), QStringLiteral("--command"), QStringLiteral("3"),
         QStringLiteral("--made"), QStringLiteral("soon")},
    };
    for (const QStringList& a : badArgs)
        EXPECT_FALSE(ParseHelpRequestArguments(a).has_value()) << a.join(u' ').toStdString();

    // The damage runs from no JSON at all to a field of the wrong kind: 261.5e9 does not fit an
    // int, a file of 3 is not a string, and the last line is refused for a made value given as a
    // bare number.
    const QByteArray badLines[] = {"", "not json\n", "[1,2]\n", "{\"file\":\"/p\"}\n",
                                   "{\"file\":\"/p\",\"command\":261.5e9}\n", "{\"file\":3,\"command\":3}\n",
                                   "{\"file\":\"/p\",\"command\":9}\n",
                                   "{\"file\":\"/p\",\"command\":3,\"made\":12}\n"};
    for (const QByteArray& l : badLines)
        EXPECT_FALSE(DecodeHelpRequest(l).has_value()) << l.toStdString();
}
