// What a screen reader is told of the view pane: the real widgets of the view, offscreen.
#include "FakeClipboard.h"
#include "QtValuePrinters.h"
#include "RecordingUi.h"
#include "WmfBuilder.h"

#include "core/AppState.h"
#include "memory/MemoryAccessible.h"
#include "memory/MemoryViewer.h"
#include "memory/PicturePane.h"
#include "memory/TextPane.h"

#include <QAccessible>
#include <QImage>
#include <QLabel>
#include <gtest/gtest.h>
#include <memory>

namespace {
// The size is the part that matters here, since the accessible name quotes it.
Picture bitmap(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(qRgb(0, 90, 200));
    return Picture::fromImage(img);
}

// 320×240 pixels at 96 dpi: 4800×3600 units at 1440 to the inch.
Picture metafile()
{
    WmfBuilder::Options o;
    o.right = 4800;
    o.bottom = 3600;
    return Picture::fromMetafile(WmfPicture::fromBytes(WmfBuilder(o).rectangle(0, 0, 100, 50).build()));
}

// Puts the viewer's widgets in a shown window and keeps one accessible interface on picture3,
// through which the names are read.
class PictureAccessible : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Has to come before the query below: Qt asks the installed factories when it first
        // creates an interface for a widget, then keeps that interface.
        QAccessible::installFactory(&MemoryAccessibleFactory);
        window.resize(700, 500);
        picture3 = new PicturePane(&window);
        picture3->setGeometry(0, 0, 700, 460);
        pane = new TextPane(picture3);
        pane->setGeometry(0, 0, 700, 460);
        image = new ImageBox(picture3);
        label5 = new QLabel(&window);
        viewer = std::make_unique<MemoryViewer>(state, clipboard, ui, ViewWidgets{pane, image, picture3, label5});
        // Memory 1 gets a content in all three formats; memory 2 stays empty for the cases that
        // expect no name.
        state.bank.setText(1, QStringLiteral("first line"));
        state.bank.setBitmap(1, bitmap(640, 480));
        state.bank.setMetafile(1, metafile());
        window.show();
        iface = QAccessible::queryAccessibleInterface(picture3);
        ASSERT_NE(iface, nullptr);
    }
    // The factory list is global to the process, so the entry must not outlast the test.
    void TearDown() override { QAccessible::removeFactory(&MemoryAccessibleFactory); }
    QString nameAfterShowing(ClipFormat format, int memory)
    {
        state.TodayForm = int16_t(format);
        // Turns a memory number into an item index: memory 1 is 3.
        viewer->ShowItem(memory + 2);
        return iface->text(QAccessible::Name);
    }

    QWidget window;
    AppState state;
    FakeClipboard clipboard;
    RecordingUi ui;
    PicturePane* picture3 = nullptr;
    TextPane* pane = nullptr;
    ImageBox* image = nullptr;
    QLabel* label5 = nullptr;
    std::unique_ptr<MemoryViewer> viewer;
    // Owned by Qt's accessibility cache, not by the fixture, so it is not deleted here.
    QAccessibleInterface* iface = nullptr;
};

TEST_F(PictureAccessible, NameSaysWhatIsShownAfterEachShow)
{
    EXPECT_EQ(iface->role(), QAccessible::Graphic);
    // In turn, so each show has to replace what the one before left.
    const struct {
        // A text memory expects an empty name because picture3 then holds no picture to describe.
        ClipFormat format;
        int memory;
        const char16_t* name;
    } shows[] = {
        {kBitmap, 1, u"ビットマップ 640×480"},
        {kMetafile, 1, u"メタファイル 320×240"},
        {kBitmap, 1, u"ビットマップ 640×480"},
        {kText, 1, u""},
        {kMetafile, 1, u"メタファイル 320×240"},
        {kBitmap, 2, u""}, // an empty memory
        {kMetafile, 2, u""},
    };
    for (const auto& s : shows) {
        SCOPED_TRACE(QString::fromUtf16(s.name).toStdString());
        // The interface is the same throughout, so a name remembered from an earlier show would
        // fail here.
        EXPECT_EQ(nameAfterShowing(s.format, s.memory), QString::fromUtf16(s.name));
    }
}
} // namespace
