/*
 * Translates between lpoptions entries and Qt's page size and orientation, in both directions.
 * Reading walks the options in order and has sizeNamed() resolve paper names. Writing uses the
 * size's key and the values 3 and 4, which the reading side accepts back.
 */
#include "platform/cups/PageSetup.h"

#include <QRegularExpression>
#include <QSizeF>

namespace {
// Tries the printer's own sizes, then Qt's standard keys, then dimensions spelled out in the name.
// The first hit wins, so a driver's definition goes before a standard size with the same key.
std::optional<QPageSize> sizeNamed(const QString& name, const QList<QPageSize>& offered)
{
    for (const QPageSize& s : offered) {
        if (s.key().compare(name, Qt::CaseInsensitive) == 0)
            return s;
    }
    for (int i = 0; i <= int(QPageSize::LastPageSize); ++i) {
        const auto id = QPageSize::PageSizeId(i);
        if (id != QPageSize::Custom && QPageSize::key(id).compare(name, Qt::CaseInsensitive) == 0)
            return QPageSize(id);
    }
    // PWG self-describing names end in the size: iso_a5_148x210mm, na_letter_8.5x11in.
    static const QRegularExpression pwg(QStringLiteral("^[a-z0-9-]+_[a-z0-9.-]*_([0-9.]+)x([0-9.]+)(mm|in)$"));
    const QRegularExpressionMatch m = pwg.match(name);
    if (!m.hasMatch())
        return std::nullopt;
    bool okW = false, okH = false;
    const double w = m.captured(1).toDouble(&okW);
    const double h = m.captured(2).toDouble(&okH);
    if (!okW || !okH || w <= 0 || h <= 0)
        return std::nullopt;
    const QPageSize s(QSizeF(w, h), m.captured(3) == u"mm" ? QPageSize::Millimeter : QPageSize::Inch);
    if (!s.isValid())
        return std::nullopt;
    return s;
}
} // namespace

PageSetup PageSetupFrom(const PrinterOptions& options, const QList<QPageSize>& offered)
{
    PageSetup out;
    bool landscapeFlag = false;
    for (const auto& [key, value] : options) {
        if (key == u"media") {
            // A later media entry replaces an earlier one even when it names no size. With
            // "Tray1,A4" the first part yields nothing and the loop goes on to A4.
            out.size.reset();
            for (const QString& part : value.split(u',', Qt::SkipEmptyParts)) {
                if ((out.size = sizeNamed(part.trimmed(), offered)))
                    break;
            }
        } else if (key == u"orientation-requested") {
            // Text that is no number becomes 0 and, like other values outside 3 to 6, leaves an
            // orientation already found as it is.
            const int v = value.toInt();
            if (v == 3 || v == 6)
                out.orientation = QPageLayout::Portrait;
            else if (v == 4 || v == 5)
                out.orientation = QPageLayout::Landscape;
        } else if (key == u"landscape") {
            // An empty value counts as on, because OptionsIn() gives one for an option written
            // without "=".
            landscapeFlag = value.isEmpty() || value.compare(u"true", Qt::CaseInsensitive) == 0 ||
                            value.compare(u"yes", Qt::CaseInsensitive) == 0 ||
                            value.compare(u"on", Qt::CaseInsensitive) == 0;
        }
    }
    // CUPS takes orientation-requested over the older landscape switch.
    if (!out.orientation && landscapeFlag)
        out.orientation = QPageLayout::Landscape;
    return out;
}

PrinterOptions PageSetupOptions(const QPageSize& size, QPageLayout::Orientation orientation)
{
    PrinterOptions out;
    // An invalid size adds no media entry, while the orientation is written either way.
    if (size.isValid())
        out.append({QStringLiteral("media"), size.key()});
    out.append({QStringLiteral("orientation-requested"),
                orientation == QPageLayout::Landscape ? QStringLiteral("4") : QStringLiteral("3")});
    return out;
}

QList<QPageSize> CommonPageSizes()
{
    return {QPageSize(QPageSize::A3),    QPageSize(QPageSize::A4),     QPageSize(QPageSize::A5),
            QPageSize(QPageSize::JisB4), QPageSize(QPageSize::JisB5),  QPageSize(QPageSize::Letter),
            QPageSize(QPageSize::Legal), QPageSize(QPageSize::Postcard)};
}
