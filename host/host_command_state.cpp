// Command values and host modes (messages 1568 to 1907 of the command-state family). Each
// wrapper sends one message and hands the host's answer back.
#include "host/host_command_state.h"

#include "host/host_messages.h"
#include "host/host_transport.h"

namespace {

// Gives each host command value or mode its own typed function and keeps no state, so every call
// asks the host afresh. Answers wanted as int32 go through one helper that drops the upper half of
// the host's result; the remaining functions return the full 64 bits or mask the answer
// themselves. Where several functions share a message, the word parameter or the long parameter
// tells the host which request is meant.
int32_t Ask(UINT message, WPARAM wparam, LPARAM lparam = 0) {
    return static_cast<int32_t>(HostSendMessage(message, wparam, lparam));
}

}  // namespace

int32_t HostGetCommandId() { return Ask(kMsgGetCommandId, 0); }
// The id travels in the long parameter as an unsigned 16-bit value, so 0xFFFF arrives as 65535 and
// not as -1.
int32_t HostConfirmCommand(uint16_t commandId) { return Ask(kMsgConfirmCommand, 0, commandId); }
int32_t HostConfirmCandidate() { return Ask(kMsgConfirmCandidate, 0); }
int32_t HostConfirmCandidate1() { return Ask(kMsgConfirmCandidate, 1); }
int32_t HostSetMode1774(uint16_t mode) { return Ask(kMsgSetMode1774, mode); }
// Keeps only the low word: an answer of 0x12345 comes back as 0x2345.
uint16_t HostGetMessage1777() { return static_cast<uint16_t>(HostSendMessage(kMsg1777, 0, 0) & 0xFFFF); }
// Word parameter 1 writes the mode and 0 reads it through the same message, so swapping them would
// turn a query into a change.
int32_t HostSetSizeMode(uint16_t mode) { return Ask(kMsgSizeMode, 1, mode); }
int32_t HostGetSizeMode() { return Ask(kMsgSizeMode, 0); }
int32_t HostGetDefaultLengthUnit() { return Ask(kMsgGetDefaultUnit, 1); }
int32_t HostGetDefaultAngleUnit() { return Ask(kMsgGetDefaultUnit, 2); }
int32_t HostGetDefaultValueUnit() { return Ask(kMsgGetDefaultUnit, 3); }
int32_t HostGetUiLanguage() { return Ask(kMsgGetUiLanguage, 0, 1); }
int64_t HostMessage1767(int64_t value) { return HostSendMessage(kMsg1767, 0, value); }
int64_t HostMessage1778W0(uint16_t value) { return HostSendMessage(kMsg1778, 0, value); }
int64_t HostMessage1778W1(uint16_t value) { return HostSendMessage(kMsg1778, 1, value); }
int64_t HostMessage1763W0() { return HostSendMessage(kMsg1763, 0, 0); }
int64_t HostMessage1763W1(uint16_t value) { return HostSendMessage(kMsg1763, 1, value); }
int64_t HostMessage1782W1() { return HostSendMessage(kMsg1782, 1, 0); }
int64_t HostMessage1782W2() { return HostSendMessage(kMsg1782, 2, 0); }
int64_t HostMessage1782W3() { return HostSendMessage(kMsg1782, 3, 0); }
int64_t HostMessage1677(uint16_t wparamValue, int64_t value) { return HostSendMessage(kMsg1677, wparamValue, value); }
int64_t HostMessage1681() { return HostSendMessage(kMsg1681, 0, 0); }
int64_t HostMessage1682(uint16_t value) { return HostSendMessage(kMsg1682, value, 0); }
int64_t HostMessage1863() { return HostSendMessage(kMsg1863, 0, 0); }
int64_t HostMessage1873() { return HostSendMessage(kMsg1873, 0, 0); }
