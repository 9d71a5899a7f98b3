#pragma once
// Planted: a memory header that reaches up into the application.
#include "app/frmMain.h"
#include "picture/Picture.h"
