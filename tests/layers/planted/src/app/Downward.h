#pragma once
// Allowed: the application includes the layers below it.
#include "memory/Upward.h"
#include "core/AppState.h"
