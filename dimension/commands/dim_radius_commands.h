// The radius and diameter dimension commands: a preview and a commit for a circle or an arc of the
// drawing, the dimension of such an entity generated (and committed) from a pick point, creators
// that take the geometry as numbers (used when a dimension is regenerated or rebuilt), the value
// text, and two small helpers of each family. Angles at this interface are degrees; an angle
// argument given without its flag is taken as automatic and comes back as 0.
#pragma once

#include <cstdint>

#include "dimension/generate/dim_primitive.h"
#include "geometry/geo_records.h"

// The records the commands generate into.
inline constexpr int32_t kDimCommandRecords = 50;

// Shows the dimension of the entity as temporary drawing; nothing for an entity that is neither a
// circle nor an arc. variant: 1 to 10, plus 100.
void DimPreviewRadiusDimension(uint64_t entity, int32_t variant, GeoPoint point, int32_t angleFlag, double* angle);
void DimPreviewDiameterDimension(uint64_t entity, int32_t variant, GeoPoint point, int32_t angleFlag, double* angle);
// Creates the dimension group of the entity; 0 for an entity that is neither a circle nor an arc
// (the angle is then left as it is).
uint64_t DimCommitRadiusDimension(uint64_t entity, int32_t variant, GeoPoint point, int32_t angleFlag, double* angle);
uint64_t DimCommitDiameterDimension(uint64_t entity, int32_t variant, GeoPoint point, int32_t angleFlag, double* angle);

// Generates the dimension of the entity into `primitives` (kDimCommandRecords records); commit 0
// answers the number of records, commit 1 the group made of them (0 when none). angle: degrees,
// -1 automatic.
int64_t DimRadiusDimensionOfElement(uint64_t entity, int32_t variant, double angle, int32_t commit, GeoPoint point,
                                    DimPrimitive* primitives);
int64_t DimDiameterDimensionOfElement(uint64_t entity, int32_t variant, double angle, int32_t commit, GeoPoint point,
                                      DimPrimitive* primitives);
int32_t DimRadiusPrimitivesOfElement(uint64_t entity, int32_t variant, double angle, GeoPoint point,
                                     DimPrimitive* primitives);
int32_t DimDiameterPrimitivesOfElement(uint64_t entity, int32_t variant, double angle, GeoPoint point,
                                       DimPrimitive* primitives);

// Creators from numbers: the group, 0 when the host made none. Variants 6 to 8 write the landing
// point into the text point. Without the angle flag the angle comes back as 0. In batch mode 1 a box
// flag of 1 draws the four frame lines around the text committed last.
uint64_t DimCreateRadiusDimension(GeoPoint centre, double radius, double startAngle, double endAngle,
                                  int32_t arcDirection, int32_t variant, GeoPoint* textPoint, GeoPoint landing,
                                  int32_t angleFlag, double* angle, int32_t boxFlag);
uint64_t DimCreateDiameterDimension(GeoPoint centre, double radius, int32_t variant, GeoPoint* textPoint,
                                    GeoPoint landing, int32_t angleFlag, double* angle, int32_t boxFlag);
// The radius creator with the leader's points and a fixed leader length for the bent leader
// (variant 9); the angle is taken as given and comes back as 0.
uint64_t DimCreateRadiusDimensionEx(GeoPoint centre, double radius, double startAngle, double endAngle,
                                    int32_t arcDirection, int32_t variant, GeoPoint textPoint, GeoPoint p1, GeoPoint p2,
                                    GeoPoint textBase, double leaderLength, double* angle, int32_t boxFlag);

// The value text of the entity (or of the radius without one) into the commands' text buffer, and
// the text flag (1 when the text is not the formatted measured value).
void DimRadiusValueText(uint64_t entity, double radius);
void DimDiameterValueText(uint64_t entity, double radius);
const char* DimCircularCommandText();
int32_t DimCircularCommandTextFlag();
// The variant the last command used.
int32_t DimCircularCommandVariant();

// 1 for a group, or an entity that a group or composite owns; 0 for a composite or an entity
// without owner.
int32_t DimRadiusIsGroupedElement(uint64_t entity);
int32_t DimDiameterIsGroupedElement(uint64_t entity);
// A point to offer before the user picks one: mode 1 the centre (circle) or the chord's middle
// (arc), modes 2 and 3 a point 2 drawing units outside the circle; any other mode the given point.
GeoPoint* DimRadiusDefaultPoint(GeoPoint* out, uint64_t entity, int32_t mode, GeoPoint point);
GeoPoint* DimDiameterDefaultPoint(GeoPoint* out, uint64_t entity, int32_t mode, GeoPoint point);
