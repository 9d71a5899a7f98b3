#pragma once

#include <QByteArray>
#include <QString>

// X11 compound text (COMPOUND_TEXT): ISO 2022 with Latin-1 at the start, escape sequences that
// switch the left and right halves to other character sets, and UTF-8 segments. Throws
// PlatformError for a character set it does not know or bytes that break the form, so an
// unreadable text is a failure and never mojibake.
QString DecodeCompoundText(const QByteArray& bytes);
