// The menus' style: a highlighted submenu item painted again and again must not make the
// program grow (the toolkit's style caches the item's arrow under its palette's key).
#include "app/MenuStyle.h"

#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QPixmapCache>
#include <QStyleFactory>
#include <gtest/gtest.h>

#include <malloc.h>
#include <memory>

namespace {
// Heap in use, in bytes.
size_t heapInUse() { return mallinfo2().uordblks; }

// The heap's growth over many paints of a menu whose highlighted item opens a submenu.
size_t growthOverPaints(QStyle* style, int paints)
{
    QMenu menu;
    menu.setStyle(style);
    QMenu* sub = menu.addMenu(QStringLiteral(u"コピー(&C)"));
    sub->setStyle(style);
    sub->addAction(QStringLiteral(u"１"));
    menu.addAction(QStringLiteral(u"テキスト(&T)"));
    menu.ensurePolished();
    menu.adjustSize();
    menu.setActiveAction(sub->menuAction());
    QImage canvas(menu.size(), QImage::Format_ARGB32_Premultiplied);
    const auto paint = [&] {
        QPainter p(&canvas);
        menu.render(&p);
    };
    for (int i = 0; i < 20; ++i) // the first pictures are the cache's due
        paint();
    const size_t before = heapInUse();
    for (int i = 0; i < paints; ++i)
        paint();
    const size_t after = heapInUse();
    return after > before ? after - before : 0;
}
} // namespace

TEST(MenuStyle, AHighlightedSubmenuPaintedAgainAndAgainHoldsNoMoreMemory)
{
    constexpr int kPaints = 4000;
    constexpr size_t kAllowed = 256 * 1024;
    QPixmapCache::clear();
    const std::unique_ptr<QStyle> plain(QStyleFactory::create(QStringLiteral("fusion")));
    ASSERT_TRUE(plain);
    const size_t plainGrowth = growthOverPaints(plain.get(), kPaints);
    QPixmapCache::clear();
    MenuStyle ours(QStringLiteral("fusion"));
    const size_t ourGrowth = growthOverPaints(&ours, kPaints);
    QPixmapCache::clear();
    EXPECT_LT(ourGrowth, kAllowed) << "the toolkit's own style grew by " << plainGrowth << " bytes";
    if (plainGrowth < kAllowed)
        GTEST_SKIP() << "the toolkit's style no longer grows here (" << plainGrowth << " bytes); nothing to compare";
}
