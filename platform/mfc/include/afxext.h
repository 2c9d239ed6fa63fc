// The class library's extensions header: here everything it would add is in afxwin.h.
#pragma once

#include <afxwin.h>
