// The class-library core: the object model, byte strings, files, archives, time and the
// collections, over the Windows API subset.
#pragma once

#include <windows.h>

#include "mfc/core_object.h"
#include "mfc/core_string.h"
#include "mfc/core_exception.h"
#include "mfc/core_file.h"
#include "mfc/core_time.h"
#include "mfc/core_archive.h"
#include "mfc/core_list.h"
#include "mfc/core_array.h"
