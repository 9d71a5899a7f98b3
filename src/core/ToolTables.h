#pragma once

#include "core/Item.h"

#include <QString>
#include <array>

// The name and the hint of each of the 21 toolbar buttons, by ItemIndex.
using ToolTexts = std::array<QString, kItemCount>;
const ToolTexts& DefaultToolNames();
const ToolTexts& DefaultToolHints();
