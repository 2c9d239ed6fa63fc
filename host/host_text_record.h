// Text records: the frame the host computes for a text (2165) and the conversion of a text
// record's lengths between the caller's and the host's size mode.
#pragma once

#include <cstdint>

#include "geometry/geo_records.h"

// {text, origin copy, text attributes, frame}: the host fills the six-double frame; its answer.
int64_t HostComputeTextFrame(const char* text, const GeoPoint* origin, const void* textAttributes, void* frame);

// Direction 1 reading (host to caller), 0 writing. Converts the origin offset, height and
// spacing by the scale of the drawing (0 = current) as the size mode and the record's
// paper-size flag ask, then recomputes the frame. Records of other types answer 1 unchanged; 0
// when the scale is not positive.
int64_t HostConvertTextSizes(int32_t direction, void* record, uint64_t drawing);

// Scales the origin offset, height and spacing of a text attribute block (the record's bytes 24
// to 151) for the given direction, size mode and scale; false when nothing was to convert.
bool HostScaleTextLengths(int32_t direction, void* textAttributes, int32_t sizeMode, double scale);
