// For the class-library tests: the cause carried by the exception of class E that a call
// throws (the exception is released), or -1 when it throws none.
#pragma once

#include <afx.h>

#include <functional>

template <class E>
int ThrownCause(const std::function<void()>& fn) {
    try {
        fn();
    } catch (E* e) {
        int cause = e->m_cause;
        e->Delete();
        return cause;
    }
    return -1;
}
