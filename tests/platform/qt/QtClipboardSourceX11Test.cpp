// Qt's clipboard source forced on the real X server: it owns the clipboard after a set, and
// says so no longer once another program (xclip) has taken it.
#include "XclipTool.h"

#include "platform/qt/QtClipboardSource.h"

#include <QClipboard>
#include <QGuiApplication>
#include <gtest/gtest.h>

using Ownership = ClipboardSource::Ownership;

TEST(QtClipboardSourceX11, OwnershipEndsWhenAnotherProgramTakesTheClipboard)
{
    if (QGuiApplication::platformName() != u"xcb")
        GTEST_SKIP() << "needs an X server";
    XclipTool xclip;
    QtClipboardService service;
    service.ClipboardSetText(QStringLiteral("ours"));
    EXPECT_EQ(service.source().ownership(), Ownership::Ours);
    EXPECT_EQ(xclip.read(), QByteArray("ours"));

    xclip.offer("theirs");
    EXPECT_EQ(service.source().ownership(), Ownership::NotOurs);
    EXPECT_EQ(service.ClipboardGetText(), QStringLiteral("theirs"));

    service.ClipboardSetText(QStringLiteral("ours again"));
    EXPECT_EQ(service.source().ownership(), Ownership::Ours);
    QGuiApplication::clipboard()->clear();
}
