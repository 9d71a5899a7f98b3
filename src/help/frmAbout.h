#pragma once

#include <QDialog>
#include <QLineF>
#include <QRectF>
#include <array>
#include <functional>

class Ui;
class QLabel;
class QPushButton;
class QTimer;

// Where the version window's parts stand, in twips, for a LayoutScale f: positions grow with
// f, the icon frames keep their size. The window fits around them.
struct AboutLayout {
    QRectF image;       // Image1(0) and Image1(1)
    QPointF label0;     // Label1(0), top left; it sizes itself to its text
    QPointF label1;     // Label1(1)
    QRectF command1;
    QLineF line1;
    QLineF line2;       // placed from Line1
    double titlePoints; // Label1(0)'s font size
};
AboutLayout AboutLayoutFor(double f);

// "バージョン情報": the program's name and version beside its icon, whose two frames
// alternate once a second while the window is open.
class frmAbout : public QDialog {
    Q_OBJECT
public:
    explicit frmAbout(Ui& ui, QWidget* parent = nullptr);

    int helpContextId() const { return helpContextId_; }
    // F1 asks for the help context; nothing happens while it is unset.
    std::function<void(int)> onHelpContext;

    QLabel* Image1(int i) const { return image1_.at(i); }
    QLabel* Label1(int i) const { return label1_.at(i); }
    QPushButton* Command1() const { return command1_; }
    QTimer* Timer1() const { return timer1_; }
    const AboutLayout& layout() const { return layout_; }

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    void layOut();
    void tick();

    Ui& ui_;
    int helpContextId_ = 0;
    AboutLayout layout_{};
    std::array<QLabel*, 2> image1_{};
    std::array<QLabel*, 2> label1_{};
    QPushButton* command1_ = nullptr;
    QTimer* timer1_ = nullptr;
};
