// The nearest point of a rectangular frame (two opposite corners and a base direction) to a
// point, and its forms for the frame of a text record and the box of an image record.
#pragma once

#include <cstdint>

#include "geometry/geo_records.h"

// Always 1: the point itself when it lies inside the frame, else the nearest corner or foot on an
// edge. frame: corner A, the opposite corner B, the unit base direction.
int32_t GeoNearestPointOnFrame(GeoPoint p, const GeoPoint frame[3], GeoPoint* out);
int32_t GeoNearestPointOnTextFrame(GeoPoint p, const void* text, GeoPoint* out);
int32_t GeoNearestPointOnImageFrame(GeoPoint p, const void* image, GeoPoint* out);
