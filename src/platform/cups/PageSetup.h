#pragma once

#include "platform/cups/CupsDefaultPrinter.h"

#include <QPageLayout>
#include <QPageSize>
#include <optional>

// Paper and orientation as the printer set-up dialog keeps them among a printer's lpoptions
// (media=A5 orientation-requested=4), so that every CUPS program and our next print use them.
struct PageSetup {
    std::optional<QPageSize> size;                    // none: the printer's own default
    std::optional<QPageLayout::Orientation> orientation;
};

// Reads media (a PPD name such as A5 or Letter, or a self-describing name such as
// iso_a5_148x210mm; the first entry of a list such as "A4,Tray1" that names a size) and
// orientation-requested (3 and 6 portrait, 4 and 5 landscape) or landscape. Anything else is
// no choice, so the printer's default stays. A name among `offered` (the printer's own
// sizes, named as its driver names them) is that size.
PageSetup PageSetupFrom(const PrinterOptions& options, const QList<QPageSize>& offered = {});

// The options that keep a choice: media by the size's PPD name, orientation-requested 3 or 4.
PrinterOptions PageSetupOptions(const QPageSize& size, QPageLayout::Orientation orientation);

// The sizes a printer that lists none (a raw queue takes whatever it is sent) is offered.
QList<QPageSize> CommonPageSizes();
