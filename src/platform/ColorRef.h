#pragma once

#include <QColor>
#include <QGuiApplication>
#include <QPalette>
#include <cstdint>

// A stored colour: red in the low byte, then green and blue; with the top bit set, a
// system colour by index (8 = window text).
inline QColor colorFromRef(uint32_t ref)
{
    if (ref & 0x80000000u) {
        const QPalette pal = QGuiApplication::palette();
        switch (ref & 0xFFu) {
        case 5: return pal.color(QPalette::Base);
        case 8: return pal.color(QPalette::WindowText);
        case 15: return pal.color(QPalette::Button);
        case 18: return pal.color(QPalette::ButtonText);
        default: return pal.color(QPalette::WindowText);
        }
    }
    return QColor(int(ref & 0xFF), int((ref >> 8) & 0xFF), int((ref >> 16) & 0xFF));
}
