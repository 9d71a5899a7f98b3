#include "platform/qt/TitleBar.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontMetrics>

#include <algorithm>

int TitleBarWidth(const QString& title)
{
    // The wider of the desktop's title font and ours, bold as title bars draw it.
    int text = 0, height = 0;
    for (QFont f : {QFontDatabase::systemFont(QFontDatabase::TitleFont), QApplication::font("QMdiSubWindowTitleBar")}) {
        f.setBold(true);
        const QFontMetrics fm(f);
        text = std::max(text, fm.horizontalAdvance(title));
        height = std::max(height, fm.height());
    }
    // Icon, minimise, maximise and close, each about as wide as the bar is high, and the room a
    // title bar keeps around its label and at its ends.
    const int part = height + 8;
    return text + 6 * part;
}
