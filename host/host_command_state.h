// Command values and host modes: the command id and its confirmation, candidate confirmation,
// size mode, unit codes, interface language and the host's further command-state messages.
#pragma once

#include <cstdint>

int32_t HostGetCommandId();                      // 1766
int32_t HostConfirmCommand(uint16_t commandId);  // 1772: nonzero when the host lets it run
int32_t HostConfirmCandidate();                  // 1568, 0
int32_t HostConfirmCandidate1();                 // 1568, 1
int32_t HostSetMode1774(uint16_t mode);          // answers the previous mode
uint16_t HostGetMessage1777();                   // low 16 bits of the answer
int32_t HostSetSizeMode(uint16_t mode);          // 1860, 1: mode 1 or 2
int32_t HostGetSizeMode();                       // 1860, 0
int32_t HostGetDefaultLengthUnit();              // 1907, 1
int32_t HostGetDefaultAngleUnit();               // 1907, 2
int32_t HostGetDefaultValueUnit();               // 1907, 3
int32_t HostGetUiLanguage();                     // 1724: a LANGID, 1041 Japanese
int64_t HostMessage1767(int64_t value);
int64_t HostMessage1778W0(uint16_t value);
int64_t HostMessage1778W1(uint16_t value);
int64_t HostMessage1763W0();
int64_t HostMessage1763W1(uint16_t value);
int64_t HostMessage1782W1();
int64_t HostMessage1782W2();
int64_t HostMessage1782W3();
int64_t HostMessage1677(uint16_t wparamValue, int64_t value);
int64_t HostMessage1681();
int64_t HostMessage1682(uint16_t value);
int64_t HostMessage1863();
int64_t HostMessage1873();
