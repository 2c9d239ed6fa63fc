// The wrappers whose objects stand for windows of the standard and of the common controls (a
// temporary object of such a window is of the wrapper's class). Each registers its classes when
// the first temporary object is made, never before main, where a refusal of memory could not be
// caught.
#pragma once

void AfxRegisterControlTempClasses();
void AfxRegisterCommonControlTempClasses();
