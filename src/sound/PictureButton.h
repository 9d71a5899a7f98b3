#pragma once

#include <QLabel>

#include <functional>

// A picture that acts when clicked (the sound test's speaker, play and stop faces): the
// mouse stays with the dialog, which knows when each one acts; this adds what the mouse alone
// does not give: the focus by Tab with a dotted frame, Space or Enter to press it, and for a
// screen reader a push button with its name and a press action on the same path.
class PictureButton : public QLabel {
    Q_OBJECT
public:
    // press runs what a click does; enabled says whether a click would act now.
    PictureButton(QWidget* parent, std::function<void()> press, std::function<bool()> enabled);

    bool acts() const { return enabled_(); }
    void press();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    std::function<void()> press_;
    std::function<bool()> enabled_;
};
