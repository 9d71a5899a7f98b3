#pragma once
// Planted: the X11 room reaching into the print room beside it.
#include "platform/ClipboardService.h"
#include "platform/cups/CupsDefaultPrinter.h"
#include "platform/x11/X11Selection.h"
