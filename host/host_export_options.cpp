// Host settings of the export.
#include "host/host_export_options.h"

#include "host/host_messages.h"
#include "host/host_transport.h"

int32_t HostExcludesEncodedTexts() { return static_cast<int32_t>(HostSendMessage(kMsgExcludesEncodedTexts, 0, 0)); }
