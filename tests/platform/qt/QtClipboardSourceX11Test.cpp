// Qt's clipboard source forced on the real X server: it owns the clipboard after a set, and
// says so no longer once another program (xclip) has taken it.
#include "desktop/Desktop.h"

#include "platform/qt/QtClipboardSource.h"

#include <QClipboard>
#include <QGuiApplication>
#include <gtest/gtest.h>

using Ownership = ClipboardSource::Ownership;

TEST(QtClipboardSourceX11, OwnershipEndsWhenAnotherProgramTakesTheClipboard)
{
    PASTREL_SKIP_WITHOUT_DESKTOP();
    std::unique_ptr<desktop::ClipboardProgram> xclip = desktop::Current().clipboardProgram();
    QtClipboardService service;
    service.ClipboardSetText(QStringLiteral("ours"));
    EXPECT_EQ(service.source().ownership(), Ownership::Ours);
    EXPECT_EQ(xclip->read(), QByteArray("ours"));

    xclip->offer("theirs");
    EXPECT_EQ(service.source().ownership(), Ownership::NotOurs);
    EXPECT_EQ(service.ClipboardGetText(), QStringLiteral("theirs"));

    service.ClipboardSetText(QStringLiteral("ours again"));
    EXPECT_EQ(service.source().ownership(), Ownership::Ours);
    QGuiApplication::clipboard()->clear();
}
