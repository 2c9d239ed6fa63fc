// Command values and host modes (messages 1568 to 1907 of the command-state family). Each
// wrapper sends one message and hands the host's answer back.
#include "host/host_command_state.h"

#include "host/host_transport.h"

namespace {

int32_t Ask(UINT message, WPARAM wparam, LPARAM lparam = 0) {
    return static_cast<int32_t>(HostSendMessage(message, wparam, lparam));
}

}  // namespace

int32_t HostGetCommandId() { return Ask(1766, 0); }
int32_t HostConfirmCommand(uint16_t commandId) { return Ask(1772, 0, commandId); }
int32_t HostConfirmCandidate() { return Ask(1568, 0); }
int32_t HostConfirmCandidate1() { return Ask(1568, 1); }
int32_t HostSetMode1774(uint16_t mode) { return Ask(1774, mode); }
uint16_t HostGetMessage1777() { return static_cast<uint16_t>(HostSendMessage(1777, 0, 0) & 0xFFFF); }
int32_t HostSetSizeMode(uint16_t mode) { return Ask(1860, 1, mode); }
int32_t HostGetSizeMode() { return Ask(1860, 0); }
int32_t HostGetDefaultLengthUnit() { return Ask(1907, 1); }
int32_t HostGetDefaultAngleUnit() { return Ask(1907, 2); }
int32_t HostGetDefaultValueUnit() { return Ask(1907, 3); }
int32_t HostGetUiLanguage() { return Ask(1724, 0, 1); }
int64_t HostMessage1767(int64_t value) { return HostSendMessage(1767, 0, value); }
int64_t HostMessage1778W0(uint16_t value) { return HostSendMessage(1778, 0, value); }
int64_t HostMessage1778W1(uint16_t value) { return HostSendMessage(1778, 1, value); }
int64_t HostMessage1763W0() { return HostSendMessage(1763, 0, 0); }
int64_t HostMessage1763W1(uint16_t value) { return HostSendMessage(1763, 1, value); }
int64_t HostMessage1782W1() { return HostSendMessage(1782, 1, 0); }
int64_t HostMessage1782W2() { return HostSendMessage(1782, 2, 0); }
int64_t HostMessage1782W3() { return HostSendMessage(1782, 3, 0); }
int64_t HostMessage1677(uint16_t wparamValue, int64_t value) { return HostSendMessage(1677, wparamValue, value); }
int64_t HostMessage1681() { return HostSendMessage(1681, 0, 0); }
int64_t HostMessage1682(uint16_t value) { return HostSendMessage(1682, value, 0); }
int64_t HostMessage1863() { return HostSendMessage(1863, 0, 0); }
int64_t HostMessage1873() { return HostSendMessage(1873, 0, 0); }
