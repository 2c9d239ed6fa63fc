// Frame lines around dimension texts: four lines of kind 399 drawn as a rectangle around a text at
// a margin of 0.5 / drawing scale, members of the text's group and listed in its value record.
// Created, found again (from the record, or by a search around texts without one), fitted to the
// text's present frame, deleted, and added as primitives to a dimension still being generated.
#pragma once

#include <cstdint>

#include "dimension/generate/dim_primitive.h"
#include "geometry/geo_records.h"

inline constexpr uint16_t kDimFrameLineKind = 399;

// Slot 0 runs on the start side, 1 along the base, 2 on the end side, 3 along the top. A slot the
// host refused stays 0. Nothing is drawn for an element that is no text.
void DimCreateTextBoxLines(uint64_t text, uint64_t lines[4]);
// The frame lines of the text and their number: those its value record lists (none when its
// frame flag is 0), or for a text without a record those a search around it finds. The text
// becomes the module's text-box element.
int32_t DimFindTextBoxLines(uint64_t text, uint64_t lines[4]);
// Moves each listed frame line onto the text's present frame (handles of other kinds are left
// alone). Leaves the host's size mode at 2.
void DimFitTextBoxLines(uint64_t text, const uint64_t lines[4]);
// Deletes the listed lines and clears the frame flag in the value record of the text-box element.
void DimDeleteTextBoxLines(const uint64_t lines[4]);
// Moves the four corners out by the margin along (cos angle, sin angle) and its normal and fills
// primitives[count] to [count + 3] with the frame; answers the new count.
int32_t DimAddTextBoxPrimitives(int32_t* count, DimPrimitive* primitives, double angle, GeoPoint* c1, GeoPoint* c2,
                                GeoPoint* c3, GeoPoint* c4);
