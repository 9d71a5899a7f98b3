/*
 * Reads stored text as a double, then narrows doubles to integers by way of roundedWithin, which
 * yields nullopt where a plain cast would not fit. Overflow leaves ReadNumber as infinity and is
 * turned down there.
 */
#include "settings/NumberText.h"

#include <QLocale>
#include <QString>
#include <cmath>
#include <limits>

namespace {
bool isBlank(QChar c) { return c == u' ' || c == u'\t'; }
bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }

std::optional<double> roundedWithin(double value, double lo, double hi)
{
    if (!std::isfinite(value))
        return std::nullopt;
    // nearbyint follows the default rounding mode, which rounds halves to even.
    const double r = std::nearbyint(value);
    // Checked after rounding: for 16 bits 32767.4 becomes 32767 and passes, while 32767.5 goes to
    // 32768 and fails.
    if (r < lo || r > hi)
        return std::nullopt;
    return r;
}
} // namespace

double ReadNumber(QStringView text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && isBlank(text[i]))
        ++i;
    bool negative = false;
    if (i < n && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    const qsizetype start = i;
    bool point = false;
    bool digits = false;
    for (; i < n; ++i) {
        if (isDigit(text[i]))
            digits = true;
        else if (text[i] == u'.' && !point)
            point = true;
        else
            break;
    }
    if (!digits)
        return 0;
    bool ok = false;
    // The sign stays out of the slice: "-1.5.2" parses "1.5", as the second point ends the scan,
    // and returns -1.5.
    double v = QLocale::c().toDouble(text.mid(start, i - start), &ok);
    if (!ok) // only an overflow gets here: the text is plain digits and a point
        v = std::numeric_limits<double>::infinity();
    return negative ? -v : v;
}

std::optional<int16_t> Rounded16(double value)
{
    const auto r = roundedWithin(value, std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max());
    if (!r)
        return std::nullopt;
    return static_cast<int16_t>(*r);
}

std::optional<uint32_t> RoundedU32(double value)
{
    // A value such as -0.4 rounds to zero first and is therefore accepted as 0.
    const auto r = roundedWithin(value, 0, std::numeric_limits<uint32_t>::max());
    if (!r)
        return std::nullopt;
    return static_cast<uint32_t>(*r);
}
