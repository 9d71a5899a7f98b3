#pragma once

#include "toolbar/ToolbarMachine.h"

#include <QWidget>
#include <array>

struct AppState;
class ToolbarHost;
class QLabel;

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

    QLabel* Image1(int i) const { return image1_.at(i); }
    QLabel* Image2(int i) const { return image2_.at(i); }
    QLabel* Image3(int i) const { return image3_.at(i); }
    QLabel* Image4(int i) const { return image4_.at(i); }
    QLabel* Label2() const { return label2_; }
    const ToolbarMachine& machine() const { return machine_; }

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
    void applyLabelFont();
    double nameLabelWidth(const QString& text) const;
    int nameLabelHeight() const;

    AppState& state_;
    ToolbarHost& host_;
    ToolbarMachine machine_;
    std::array<QLabel*, kItemCount> image1_{};
    std::array<QLabel*, kItemCount> image2_{};
    std::array<QLabel*, kItemCount> image3_{};
    std::array<QLabel*, 3> image4_{};
    QLabel* label2_ = nullptr;

    bool grabbing_ = false;
    Target grab_;
};
