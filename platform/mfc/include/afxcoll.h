// The collection classes (lists and arrays of pointers, numbers and strings); they come with
// the class-library core.
#pragma once

#include <afx.h>
