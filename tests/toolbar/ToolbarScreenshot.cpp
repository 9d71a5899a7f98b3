// Draws the toolbar strip in the states a user sees (idle, each kind of press, a name label)
// one under the other into a PNG, to look at the pictures. Usage: toolbar_screenshot out.png
#include "MouseMoves.h"
#include "RecordingToolbarHost.h"
#include "TestMachine.h"
#include "ToolTables.h"
#include "core/Twips.h"
#include "toolbar/ToolbarStrip.h"

#include <QApplication>
#include <QFont>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QTest>
#include <memory>
#include <vector>

namespace {
// The strip is built on the state and the host, so it is declared last and destroyed first. Scenes
// are held by pointer, which keeps these addresses fixed while the vector grows.
struct Scene {
    AppState state;
    std::unique_ptr<RecordingToolbarHost> host;
    std::unique_ptr<ToolbarStrip> strip;
};

QPoint centreOf(ToolbarStrip& s, int item) { return s.Image1(item)->geometry().center(); }
} // namespace

int main(int argc, char** argv)
{
    UseTestMachine();
    QApplication app(argc, argv);
    // Qt falls back to the substitute where the named family is not installed, so the name label
    // still gets Japanese glyphs if IPAGothic is there.
    QFont::insertSubstitution(QStringLiteral(u"ＭＳ ゴシック"), QStringLiteral("IPAGothic"));
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("toolbar.png");

    struct Step {
        const char* what;
        int item;
        Qt::MouseButton button; // NoButton: hover only
    };
    const Step steps[] = {
        {"idle, text format", -1, Qt::NoButton},     {"left on memory 1: copy", 3, Qt::LeftButton},
        {"right on memory 2: paste", 4, Qt::RightButton}, {"middle on memory 3: delete", 5, Qt::MiddleButton},
        {"right on bitmap format: clear", 1, Qt::RightButton}, {"left on print", 12, Qt::LeftButton},
        {"hover on memory 9", 11, Qt::NoButton},     {"hover near the right end", 19, Qt::NoButton},
    };

    std::vector<std::unique_ptr<Scene>> scenes;
    QList<QImage> shots;
    for (const Step& st : steps) {
        auto sc = std::make_unique<Scene>();
        sc->state.toolbarOrder = orderFrom(QStringLiteral("0,1,2,98,3,4,5,6,7,8,9,10,11,98,12,13,14,15,98,16,17,18,19,20,99"));
        sc->host = std::make_unique<RecordingToolbarHost>(sc->state);
        sc->host->clipboardFormats = {1, 2, 3};
        sc->strip = std::make_unique<ToolbarStrip>(sc->state, *sc->host);
        ToolbarStrip* strip = sc->strip.get();
        // The host has to exist before the strip can be built, so its calls back to the strip are
        // connected afterwards. They capture the plain pointer, which stays valid when sc is moved
        // into the vector.
        sc->host->showCurrentFormat = [strip](int f) { strip->showCurrentFormat(f); };
        sc->host->hideNameLabel = [strip] { strip->hideNameLabel(); };
        // 9330 by 495 twips, which is 622 by 33 pixels at 15 twips each.
        strip->resize(Twips::toPixels(120 + 24 * 375 + 3 * 30 + 120), Twips::toPixels(375 + 120));
        strip->LayoutToolbar();
        strip->show();
        // The pointer arrives before the button goes down, as it would for a user. Steps without a
        // button end as a hover.
        if (st.item >= 0) {
            sendMouseMove(strip, centreOf(*strip, st.item));
            if (st.button != Qt::NoButton)
                QTest::mousePress(strip, st.button, {}, centreOf(*strip, st.item));
        }
        // Pending events are handled first, and the picture is taken while the button is still
        // held.
        QApplication::processEvents();
        shots << strip->grab().toImage();
        if (st.button != Qt::NoButton)
            QTest::mouseRelease(strip, st.button, {}, QPoint(-50, -50)); // off the button: no action
        scenes.push_back(std::move(sc));
    }

    const int w = shots.first().width();
    // The strips are equally wide, so the first gives the width. Heights add up with a gap of two
    // pixels: eight strips of 33 make 280.
    int h = 0;
    for (const QImage& s : shots)
        h += s.height() + 2;
    QImage sheet(w, h, QImage::Format_RGB32);
    // A new QImage has undefined contents, and the gaps between the strips are not drawn over.
    sheet.fill(Qt::white);
    QPainter p(&sheet);
    int y = 0;
    for (const QImage& s : shots) {
        p.drawImage(0, y, s);
        y += s.height() + 2;
    }
    p.end();
    // A picture that cannot be written gives exit code 1.
    return sheet.save(out) ? 0 : 1;
}
