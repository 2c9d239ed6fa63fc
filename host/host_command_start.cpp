// The command start sequence and the start value.
#include "host/host_command_start.h"

#include "host/host_command_state.h"
#include "host/host_memory.h"
#include "host/host_messages.h"
#include "host/host_text_characters.h"
#include "host/host_tolerance.h"
#include "host/host_transport.h"

namespace {
int64_t g_startValue = 0;
}

int64_t HostQueryStartValue() {
    g_startValue = HostSendMessage(kMsgQueryStartValue, 0, 0);
    return g_startValue;
}

int64_t HostGetStartValue() { return g_startValue; }

int32_t HostRunCommand(HWND hostWindow, const char* commandData, HostCommandBody body, void* context) {
    g_hostCommandData = commandData;
    g_hostWindow = hostWindow;
    const int32_t commandId = HostGetCommandId();
    if (HostConfirmCommand(static_cast<uint16_t>(commandId)) == 0) {
        return 0;
    }
    HostSetPendingTextEncoding(-1);  // an encoding never taken by an earlier command is not this one's
    HostFetchTolerances();
    HostQueryStartValue();
    const int32_t result = body ? body(commandId, context) : 0;
    HostFreeAllMemory();
    return result;
}
