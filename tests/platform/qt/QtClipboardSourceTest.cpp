// Qt's clipboard source where the platform keeps no owner (offscreen): data goes and comes
// whole, and "owned by us" is never claimed without the platform saying so.
#include "platform/qt/QtClipboardSource.h"
#include "platform/PlatformError.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <gtest/gtest.h>

using Ownership = ClipboardSource::Ownership;

TEST(QtClipboardSource, OurDataGoesAndComesWholeButOwnershipIsNotClaimed)
{
    QtClipboardService service;
    service.ClipboardSetText(QStringLiteral(u"一行目\r\n二行目"));
    EXPECT_TRUE(service.ClipboardHasFormat(kText));
    EXPECT_EQ(service.ClipboardGetText(), QStringLiteral(u"一行目\r\n二行目"));
    // Offscreen keeps no owner: the data is ours as far as anyone can see, yet it cannot know.
    ASSERT_FALSE(QGuiApplication::clipboard()->ownsClipboard());
    EXPECT_EQ(service.source().ownership(), Ownership::Unknown);

    QGuiApplication::clipboard()->setText(QStringLiteral("someone else"));
    EXPECT_EQ(service.source().ownership(), Ownership::NotOurs);
    EXPECT_EQ(service.ClipboardGetText(), QStringLiteral("someone else"));

    service.ClipboardClear();
    EXPECT_FALSE(service.ClipboardHasFormat(kText));
    EXPECT_EQ(service.source().ownership(), Ownership::NotOurs);
}

TEST(QtClipboardSource, SettingOneFormatKeepsTheOthersAndDropsStaleText)
{
    auto* other = new QMimeData;
    other->setHtml(QStringLiteral("<b>old</b>"));
    other->setText(QStringLiteral("old"));
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(Qt::blue);
    other->setImageData(image);
    QGuiApplication::clipboard()->setMimeData(other);

    QtClipboardService service;
    service.ClipboardSetText(QStringLiteral("new"));
    const QMimeData* now = QGuiApplication::clipboard()->mimeData();
    EXPECT_EQ(now->text(), QStringLiteral("new"));
    EXPECT_FALSE(now->hasHtml());
    EXPECT_EQ(service.ClipboardGetPicture(kBitmap).image().size(), image.size());
}

// Qt on Wayland sets the selection with the serial of the last key or button event; before
// any the compositor refuses it and Qt would still hand our data back as the clipboard.
TEST(QtClipboardSource, WhereSetsNeedInputNothingIsSetBeforeTheFirstKeyOrButton)
{
    QGuiApplication::clipboard()->setText(QStringLiteral("someone else"));
    QtClipboardService service(true);
    int called = 0;
    service.ClipboardWhenSettable([&] {
        ++called;
        // Already settable when the waiting work runs, before the event goes on.
        service.ClipboardSetText(QStringLiteral(u"戻した文字"));
    });
    EXPECT_FALSE(service.ClipboardSettable());
    EXPECT_THROW(service.ClipboardSetText(QStringLiteral(u"拒まれる文字")), PlatformError);
    EXPECT_THROW(service.ClipboardClear(), PlatformError);
    // Nothing of ours stands there, so nothing of ours reads back.
    EXPECT_EQ(service.ClipboardGetText(), QStringLiteral("someone else"));
    EXPECT_EQ(service.source().ownership(), Ownership::NotOurs);

    // Neither a move nor a wheel gives a serial; a key does.
    QObject target;
    QMouseEvent move(QEvent::MouseMove, QPointF(1, 1), QPointF(1, 1), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&target, &move);
    EXPECT_EQ(called, 0);
    QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QCoreApplication::sendEvent(&target, &key);
    EXPECT_EQ(called, 1);
    EXPECT_TRUE(service.ClipboardSettable());
    EXPECT_EQ(service.ClipboardGetText(), QStringLiteral(u"戻した文字"));
    QCoreApplication::sendEvent(&target, &key);
    EXPECT_EQ(called, 1);
    // Once settable, later work runs at once.
    service.ClipboardWhenSettable([&] { ++called; });
    EXPECT_EQ(called, 2);
}
