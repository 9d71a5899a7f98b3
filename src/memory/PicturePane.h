#pragma once

#include "picture/Picture.h"

#include <QLabel>
#include <QWidget>

// Picture3: the view pane. A metafile is drawn as the pane's own picture at its natural
// size from the top-left corner, clipped by the pane.
class PicturePane : public QWidget {
    Q_OBJECT
public:
    explicit PicturePane(QWidget* parent = nullptr);
    void setPicture(const Picture& picture);
    const Picture& picture() const { return picture_; }

    // What the pane shows, for a screen reader: "ビットマップ 640×480", "メタファイル 320×240"
    // or empty (nothing, or the text pane over it).
    QString shownName() const;
    // Tells a screen reader when shownName() changed.
    void announceName();

Q_SIGNALS:
    void mouseMoved();

protected:
    bool event(QEvent*) override;
    bool eventFilter(QObject*, QEvent*) override;
    void paintEvent(QPaintEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;

private:
    Picture picture_;
    QString announcedName_;
};

// Image5: a bitmap at its natural size from the top-left corner, not stretched.
class ImageBox : public QLabel {
    Q_OBJECT
public:
    explicit ImageBox(QWidget* parent = nullptr);
    void setPicture(const Picture& picture);
    const Picture& picture() const { return picture_; }

Q_SIGNALS:
    void mouseMoved();

protected:
    void mouseMoveEvent(QMouseEvent*) override;

private:
    Picture picture_;
};
