#pragma once

#include <QWidget>
#include <functional>

class QTimer;
class Ui;

// The title window: up for at least a second while the start-up work runs; the second of
// its two timers to finish closes it and ends the start.
class frmStart : public QWidget {
    Q_OBJECT
public:
    frmStart(Ui& ui, std::function<void()> runStartupWork, std::function<void()> finishStartup,
             QWidget* parent = nullptr);

    int SplashTimersDone() const { return splashTimersDone_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void timer1Tick();
    void timer2Tick();
    void oneDone();

    std::function<void()> runStartupWork_;
    std::function<void()> finishStartup_;
    QTimer* timer1_;
    QTimer* timer2_;
    int splashTimersDone_ = 0;
    bool timer2Ran_ = false;
    double scale_ = 1.0;
    QRect image_;
};
