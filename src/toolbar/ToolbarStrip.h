#pragma once

#include "toolbar/ToolbarMachine.h"

#include <QPixmap>
#include <QWidget>
#include <vector>

struct AppState;
class ToolbarHost;
class QLabel;

// One image of the strip: where it is and whether it is drawn. The strip draws its images
// itself; 66 widgets of their own made the first show of the window noticeably slower.
class StripImage {
public:
    const QPixmap& pixmap() const { return pixmap_; }
    QRect geometry() const { return rect_; }
    QPoint pos() const { return rect_.topLeft(); }
    int x() const { return rect_.x(); }
    int y() const { return rect_.y(); }
    // Drawn and on screen, as a widget's visibility goes: not while the strip is hidden.
    bool isVisible() const { return shown_ && owner_->isVisible(); }

private:
    friend class ToolbarStrip;
    StripImage(const QWidget* owner, QPixmap pixmap) : owner_(owner), pixmap_(std::move(pixmap)) {}
    const QWidget* owner_;
    QPixmap pixmap_;
    QRect rect_;
    bool shown_ = false;
};

// The toolbar strip Picture1: 21 buttons of three images each, the three action overlays
// and the name label. The main window places and sizes it; the rules are ToolbarMachine's.
class ToolbarStrip : public QWidget {
    Q_OBJECT
public:
    ToolbarStrip(AppState& state, ToolbarHost& host, QWidget* parent = nullptr);

    // Places the buttons from the state's toolbarOrder, then the host's ApplyCurrentFormat.
    void LayoutToolbar();
    // The faces and glyphs of the three format buttons for the current format.
    void showCurrentFormat(int todayForm);
    void hideNameLabel();
    // After the toolbar settings change: hidden while the buttons move, then LayoutToolbar,
    // and shown again only when ToolbarSwitch is on.
    void relayout();

    bool ToolPressActive() const { return machine_.ToolPressActive(); }
    void clearToolPress() { machine_.clearToolPress(); }

    double faceWidthTwips() const { return kFaceSize; }
    double faceHeightTwips() const { return kFaceSize; }

    const StripImage* Image1(int i) const { return &images_.at(slot(kRaised, i)); }
    const StripImage* Image2(int i) const { return &images_.at(slot(kPressed, i)); }
    const StripImage* Image3(int i) const { return &images_.at(slot(kGlyphs, i)); }
    const StripImage* Image4(int i) const { return &images_.at(slot(kOverlays, i)); }
    QLabel* Label2() const { return label2_; }
    const ToolbarMachine& machine() const { return machine_; }

    // For the accessible interface: the buttons on the strip from left to right, the face of
    // one, its name and hint, the format shown as current (-1 before the first).
    std::vector<int> shownButtons() const;
    QRect buttonRect(int item) const { return Image1(item)->geometry(); }
    QString toolName(int item) const;
    QString toolHint(int item) const;
    int shownFormat() const { return shownFormat_; }
    // A click with the mouse button on the button's centre: the pointer comes over it,
    // presses and lets go, as a click does, through the same rules, sounds and hints.
    void clickButton(int item, Qt::MouseButton button);

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void changeEvent(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    // What the pointer is over, or what holds the pointer while a mouse button is down.
    struct Target {
        enum Kind { Background, NameLabel, Button } kind = Background;
        int item = -1;
    };
    Target hitTest(QPoint pos) const;
    QPointF faceFrame(int item, QPoint pos) const;
    void render();
    // Moves and shows or hides an image, and has what changed drawn again.
    void place(StripImage& image, const QRect& rect, bool shown);
    void applyLabelFont();
    double nameLabelWidth(const QString& text) const;
    int nameLabelHeight() const;

    AppState& state_;
    ToolbarHost& host_;
    ToolbarMachine machine_;
    // Raised faces, pressed faces, glyphs, overlays: in drawing order.
    enum ImageSet { kRaised, kPressed, kGlyphs, kOverlays };
    static size_t slot(ImageSet set, int i) { return size_t(set) * kItemCount + size_t(i); }
    std::vector<StripImage> images_;
    QLabel* label2_ = nullptr;

    // What a screen reader was last told, to announce only what changes.
    void announceChanges();
    std::vector<int> announcedButtons_;
    std::vector<QString> announcedTexts_;
    int shownFormat_ = -1;

    bool grabbing_ = false;
    Target grab_;
};
