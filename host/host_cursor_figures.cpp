// Cursor figures (1614, 1615) and previews (1616, 1621).
#include "host/host_cursor_figures.h"

#include <cstring>

#include "host/host_coordinates.h"
#include "host/host_entity_record.h"
#include "host/host_messages.h"
#include "host/host_transport.h"

namespace {

// Drives the figures that follow the cursor and the temporary previews, nearly all through a
// message whose word parameter names the sub-operation. A figure is started from a record, can be
// given data and queried while it is shown, and is stopped by id or all at once. Three values
// persist between calls: the figure value cleared when data is sent, and two doubles that the host
// refreshes only at certain times. Previews take an entity record, stamp its type and send it.
int64_t g_figureValue = 0;
double g_keptValue104 = 1.0;
double g_keptValue106 = 1.0;

LRESULT Figure(WPARAM sub, LPARAM lparam = 0) { return HostSendMessage(kMsgCursorFigure, sub, lparam); }

// The kept double of 104 or 106: the host writes it in place only while 102 answers 0.
double KeptValue(WPARAM sub, double* kept) {
    // Sub-operation 102 has to be asked first: on a nonzero answer nothing is sent for the value,
    // and the caller gets the last one kept, or 1.0 if there was none.
    if (HostRubberBand102() == 0) {
        Figure(sub, HostAddressParam(kept));
    }
    return *kept;
}

int64_t ShowAs(WPARAM sub, uint16_t type, void* record) {
    if (record == nullptr) {
        return 0;
    }
    // Writes into the caller's own record, so the type need not be filled in beforehand, and any
    // type already there is lost.
    host_record::Set<uint16_t>(record, host_record::kType, type);
    return HostSendMessage(kMsgShowTemporaryFigure, sub, HostAddressParam(record));
}

}  // namespace

int64_t HostStartRubberBand(HostFigureRecord* record) {
    // With records under conversion, the same record goes out under 23 before 0 starts the figure.
    // Only the second answer is returned, since that one is the id.
    if ((HostGetCoordinateFlags() & kHostCoordRecords) != 0) {
        Figure(23, HostAddressParam(record));
    }
    return Figure(0, HostAddressParam(record));
}

int64_t HostStartRubberBandFigure601(const void* address) {
    if (address == nullptr) {
        return 0;
    }
    HostFigureRecord record{};
    record.kind = kHostFigure601;
    const uint64_t value = reinterpret_cast<uint64_t>(address);
    // The address begins at byte 18 of a packed record, which is not 8-byte aligned, so it is
    // copied bytewise.
    std::memcpy(record.data, &value, sizeof value);
    return HostStartRubberBand(&record);
}

int64_t HostRubberBandData(const void* address, int32_t value, int64_t value2) {
    // Cleared before the send, so a value left from earlier data cannot be read as belonging to
    // this request.
    g_figureValue = 0;
    // Going through uint32 keeps the upper half of the slot zero: -1 is sent as
    // 0x00000000FFFFFFFF.
    const uint64_t request[3] = {reinterpret_cast<uint64_t>(address), static_cast<uint32_t>(value),
                                 static_cast<uint64_t>(value2)};
    return Figure(1, HostAddressParam(request));
}

int64_t HostRubberBandFigureValue() { return g_figureValue; }
int64_t HostStopRubberBand(uint16_t id) { return HostSendMessage(kMsgStopRubberBands, id, 0); }
// Id 0 stands for all figures, so HostStopRubberBand(0) sends exactly the same message.
int64_t HostStopRubberBands() { return HostSendMessage(kMsgStopRubberBands, 0, 0); }
int64_t HostRubberBand21(uint16_t value) { return Figure(21, value); }
int64_t HostRubberBand22() { return Figure(22); }
// Unlike the unsigned value of 21, a negative value here is sign-extended and reaches the host
// still negative.
int64_t HostRubberBand30(int32_t value) { return Figure(30, static_cast<LPARAM>(value)); }
int64_t HostRubberBand101() { return Figure(101); }
int64_t HostRubberBand102() { return Figure(102); }
int64_t HostRubberBand108() { return Figure(108); }

double HostRubberBandValue103() {
    // Room for three doubles is handed over though only the first is returned; it reads 0.0 if the
    // host writes nothing.
    double area[3] = {};
    Figure(103, HostAddressParam(area));
    return area[0];
}

double HostRubberBandValue104() { return KeptValue(104, &g_keptValue104); }
double HostRubberBandValue106() { return KeptValue(106, &g_keptValue106); }

double HostRubberBandValue107() {
    double value = 1.0;
    Figure(107, HostAddressParam(&value));
    return value;
}

int64_t HostRubberBandPoint105(GeoPoint* point) {
    // The host writes to a local point, so a caller interested only in the answer may pass null.
    GeoPoint area{};
    const int64_t answer = Figure(105, HostAddressParam(&area));
    if (point != nullptr) {
        *point = area;
    }
    return answer;
}

uint16_t HostRubberBandValue109() {
    // Gives the host 24 bytes to write into, of which only the first word is used.
    uint16_t area[12] = {};
    Figure(109, HostAddressParam(area));
    return area[0];
}

// The three line previews stamp the same type and differ only in the subcode: 0, 1 or 9.
int64_t HostShowTemporaryLine(void* record) { return ShowAs(0, host_record::kLine, record); }
int64_t HostShowTemporaryLine1(void* record) { return ShowAs(1, host_record::kLine, record); }
int64_t HostShowTemporaryLine9(void* record) { return ShowAs(9, host_record::kLine, record); }
int64_t HostShowTemporaryCircle(void* record) { return ShowAs(2, host_record::kCircle, record); }
int64_t HostShowTemporaryArc(void* record) { return ShowAs(3, host_record::kArc, record); }
int64_t HostShowTemporaryEllipse(void* record) { return ShowAs(4, host_record::kEllipse, record); }
int64_t HostShowTemporaryEllipticArc(void* record) { return ShowAs(5, host_record::kEllipticArc, record); }
int64_t HostShowTemporarySpline(void* record) { return ShowAs(6, host_record::kSpline, record); }

int64_t HostShowTemporaryText(const void* record) {
    if (record == nullptr) {
        return 0;
    }
    // The record is const here, so its type is checked instead of stamped as in the other
    // previews.
    const uint16_t type = host_record::Type(record);
    if (type != host_record::kText) {
        return type;
    }
    return HostSendMessage(kMsgShowTemporaryFigure, 10, HostAddressParam(record));
}

int64_t HostShowTemporaryFigure7(const void* address, int64_t value, GeoPoint point, int32_t a, int32_t b) {
    // Held in a local so that the slots outlive the send that passes their address.
    const auto request = HostSlots(address, value, point.x, point.y, a, b);
    return HostSendMessage(kMsgShowTemporaryFigure, 7, HostAddressParam(request.data()));
}

int64_t HostShowTemporaryFigure8(GeoPoint point, double value, int32_t a) {
    const auto request = HostSlots(point.x, point.y, value, a);
    return HostSendMessage(kMsgShowTemporaryFigure, 8, HostAddressParam(request.data()));
}

int64_t HostPreview1616W0(uint16_t value) { return HostSendMessage(kMsgPreview1616, 0, value); }
int64_t HostPreview1616W1(uint16_t value) { return HostSendMessage(kMsgPreview1616, 1, value); }
int64_t HostPreview1616W0Zero() { return HostSendMessage(kMsgPreview1616, 0, 0); }
int64_t HostPreview1616W1Zero() { return HostSendMessage(kMsgPreview1616, 1, 0); }
