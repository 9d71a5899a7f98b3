#pragma once

#include <QFont>
#include <QString>
#include <cstdint>

// A font as the printer and the font dialog take it: the fields of the program's FontSpec
// (which lives above this layer), but with the size as a dialog holds it. A free size such
// as 10.5 comes back as the user typed it; rounding it to whole points is the caller's rule.
struct FontFields {
    QString name;
    double size = 0; // points
    bool bold = false;
    bool italic = false;
    bool strikethru = false;
    bool underline = false;
    uint32_t color = 0; // as stored: red in the low byte, or a system colour (0x80000000 | index)

    bool operator==(const FontFields&) const = default;
};

// The toolkit's font for the fields; a size of 0 or less takes fallbackSize.
inline QFont toQFont(const FontFields& f, double fallbackSize)
{
    QFont font(f.name);
    font.setPointSizeF(f.size > 0 ? f.size : fallbackSize);
    font.setBold(f.bold);
    font.setItalic(f.italic);
    font.setStrikeOut(f.strikethru);
    font.setUnderline(f.underline);
    return font;
}
