#pragma once

#include <QWidget>

// The progress window's painted bar (a box with the bar and the percentage drawn as labels
// inside): for a screen reader a progress bar with its name and the percent as its value;
// the two percentage labels inside are how it is drawn, not children of their own.
class ProgressBox : public QWidget {
    Q_OBJECT
public:
    explicit ProgressBox(QWidget* parent);

    int percent() const { return percent_; }
    // Tells a screen reader of the new value; the painting is the window's.
    void setPercent(int percent);

private:
    int percent_ = 0;
};
