// Qt's clipboard source where the platform keeps no owner (offscreen): data goes and comes
// whole, and "owned by us" is never claimed without the platform saying so.
#include "platform/qt/QtClipboardSource.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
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
