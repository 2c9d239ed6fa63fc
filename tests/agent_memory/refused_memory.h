// Memory refused on one thread, as the system refuses it when it has none left: the test program's
// operator new refuses every allocation of a thread that asked for it (the new-handler is called,
// and without one std::bad_alloc is thrown). Other threads are served as ever.
#pragma once

void RefuseMemoryOnThisThread(bool refuse);
