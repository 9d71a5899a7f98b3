#pragma once

#include "picture/wmf/WmfReader.h"

#include <QByteArray>
#include <QRectF>
#include <optional>

class QPainter;

// What a walk over the records without drawing learns, for giving a bare metafile its
// placeable header.
struct WmfScan {
    int mapMode = 0;              // the mapping mode at the first drawing (0: never set)
    std::optional<QPoint> windowOrg; // window origin and extent in force at the first drawing
    std::optional<QPoint> windowExt;
    bool drawn = false;
    int minX = 0, minY = 0, maxX = 0, maxY = 0; // logical bounds of everything drawn
};

// Plays the records of a metafile. validate() runs every check a record can fail without
// drawing; play() draws. Both run the same reading code, so a file that validates draws.
class WmfPlayer {
public:
    WmfPlayer(const QByteArray& bytes, const WmfHeaders& headers);
    ~WmfPlayer();
    WmfPlayer(const WmfPlayer&) = delete;
    WmfPlayer& operator=(const WmfPlayer&) = delete;

    // Throws WmfFailure at the first record that fails its checks.
    WmfScan validate();
    // Draws with the placeable bounding box filling target (painter coordinates), as on a
    // device of dpi dots per inch. Output is clipped to target.
    void play(QPainter& painter, const QRectF& target, qreal dpi);

private:
    class Run;
    const QByteArray& bytes_;
    WmfHeaders headers_;
};
