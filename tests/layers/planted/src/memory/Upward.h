#pragma once
// Planted: a memory header that reaches up into the application.
#include "app/frmMain.h"
#include "platform/Picture.h"
