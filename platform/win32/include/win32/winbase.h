// Placeholder until its family lands.
#pragma once
#include "win32/wintypes.h"
