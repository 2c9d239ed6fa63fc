// Data exchange with the host's selector controls ("CSelectColor", "CSelectLineType") that the
// plug-in's rule dialogs contain.
#pragma once

#include <cstdint>

class CDataExchange;

// Loading the dialog sends WM_USER with wparam 1 and the value; saving sends WM_USER with
// wparam 10 and stores the low 16 bits of the answer into the value. The result of the send;
// 0 without sending when the dialog has no such control or the value is null.
int64_t HostExchangeSelectorValue(CDataExchange* exchange, int controlId, uint16_t* value);
