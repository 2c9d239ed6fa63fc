// Adding entity records to the host's drawing, replacing, deleting and reading them back, and
// resolving {handle, sub-index} references. Work entities are the plug-in's intermediate ones.
#pragma once

#include <cstdint>

#include "geometry/geo_records.h"

uint64_t HostResolveEntity(uint64_t drawing, uint64_t handle, int32_t sub);  // 2037; 0 when none
uint64_t HostResolveEntityB(uint64_t drawing, uint64_t handle, int32_t sub);

uint64_t HostAddEntity(void* record);
int64_t HostAddTextEntity(void* record);  // -1 for a null record
uint64_t HostAddEntityAt(uint64_t handle, int32_t sub, void* record);
uint64_t HostAddWorkEntity(void* record);
uint64_t HostAddHiddenWorkCopy(void* record);
uint64_t HostReplaceEntity(uint64_t handle, int32_t sub, void* record);
int64_t HostReplaceTextEntity(uint64_t handle, int32_t sub, void* record);  // -1 for a null record
// The host's answer to 2036, -1 when it refused; 0 without a drawing or an entity.
int64_t HostDeleteEntity(uint64_t handle, int32_t sub);
int64_t HostDeleteWorkEntity(uint64_t entity);
int64_t HostDeleteWorkCopy(uint64_t entity);

// The host's record, its converted copy in the 228-byte buffer; null when none or not loaded.
const void* HostReadEntityOf(uint64_t drawing, uint64_t handle, int32_t sub, void* buffer);
const void* HostReadEntity(uint64_t handle, int32_t sub, void* buffer);
const void* HostGetEntityTypeOf(uint64_t drawing, uint64_t handle, int32_t sub, uint16_t* type, uint32_t* hidden);
const void* HostGetEntityType(uint64_t handle, int32_t sub, uint16_t* type, uint32_t* hidden);

uint32_t HostIsWorkEntity(const void* record);
int32_t HostHasLineEnds(const void* record);  // types 1, 4, 7, 9 and 10
int64_t HostUpdateEndSymbolScale(uint64_t entity, int32_t end);
uint32_t HostIsEndSymbolScaled(const void* record, int32_t end);

// Build the record, add it, redraw it; the new entity or 0.
uint64_t HostAddLine(GeoPoint start, GeoPoint end);
uint64_t HostAddPoint(GeoPoint point);
uint64_t HostAddCircle(GeoPoint centre, double radius);
uint64_t HostAddText(const char* text, GeoPoint origin);
uint64_t HostAddInfiniteLine(GeoPoint first, GeoPoint second);
uint64_t HostAddArc(GeoPoint centre, double radius, double startAngle, double endAngle, uint16_t direction);
uint64_t HostAddEllipse(GeoPoint centre, double firstRadius, double secondRadius, double axisAngle);
uint64_t HostAddEllipticArc(GeoPoint centre, double firstRadius, double secondRadius, double axisAngle,
                            double startAngle, double endAngle, uint16_t direction);
uint64_t HostAddSpline(int16_t closure, uint16_t degree, uint16_t knotCount, uint16_t pointCount, uint16_t spanCount,
                       uint16_t rational, uint16_t range, double paramStart, double paramEnd, const double* knots,
                       const double* weights, const GeoPoint* points);

// 2033, then every window of the drawing activated in turn (1525, 1526, 1704), then 2090, 1557.
void HostActivateDrawingViews(uint64_t drawing);
int64_t HostMessage2234();
int64_t HostDrawingMessage2235();
int64_t HostDrawingMessage2254(int16_t value);
