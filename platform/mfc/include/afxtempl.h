// The collection templates CArray, CList and CTypedPtrList; they come with the class-library
// core.
#pragma once

#include <afx.h>
