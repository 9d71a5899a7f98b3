// The tab control component, loaded from its file as the program folder holds it.
#include "SoundFixtures.h"

#include "sound/TabControlModule.h"

#include <QFile>
#include <QTabWidget>
#include <gtest/gtest.h>

namespace {
TEST(TabControlModule, TheBuiltComponentMakesTabControls)
{
    ProgramFolder p;
    const QString component = p.path(u"tabctl32.ocx"_qs);
    ASSERT_TRUE(QFile::copy(QString::fromUtf8(TAB_CONTROL_MODULE), component));
    const TabControlFactory make = LoadTabControl(component);
    QWidget parent;
    QTabWidget* tabs = make(&parent);
    ASSERT_NE(tabs, nullptr);
    EXPECT_EQ(tabs->parent(), &parent);
    EXPECT_EQ(tabs->addTab(new QWidget, u"ｻｳﾝﾄﾞ"_qs), 0);
}

TEST(TabControlModule, AFileThatIsNoSuchComponentIsRefusedWithTheLoadersText)
{
    ProgramFolder p;
    p.addFile(u"damaged/tabctl32.ocx"_qs, "module");
    // A real library without the entry point: the component with its entry renamed.
    p.addFile(u"other/tabctl32.ocx"_qs, bytesOf(QString::fromUtf8(TAB_CONTROL_MODULE)).replace(
                                            "pastrel_create_tab_control", "pastrel_create_tab_kontrol"));
    for (const QString& path : {p.path(u"missing/tabctl32.ocx"_qs), p.path(u"damaged/tabctl32.ocx"_qs),
                                p.path(u"other/tabctl32.ocx"_qs)}) {
        try {
            LoadTabControl(path);
            ADD_FAILURE() << path.toStdString() << " was taken for the component";
        } catch (const PlatformError& e) {
            EXPECT_FALSE(e.text().isEmpty()) << path.toStdString();
        }
    }
}
} // namespace
