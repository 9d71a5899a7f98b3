#pragma once
// Moved; kept until every includer points at core/.
#include "core/ClipFormat.h"
