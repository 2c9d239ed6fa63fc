// Symbol entities: a symbol definition (type 31) owns the elements of a figure; a symbol
// reference (type 32) places that figure with a scale, a rotation, an aspect ratio (y scale over
// x scale, kept by the host) and an insertion point. The host's messages for creating, placing,
// finding and walking symbols; the explode that turns references into plain entities; the readers
// of the named attributes that describe a symbol. Handles are 64-bit; a wrapper whose required
// handle or buffer is null answers 0 without sending anything.
#pragma once

#include <cstddef>
#include <cstdint>

#include "geometry/geo_records.h"
#include "host/host_entity_record.h"

inline constexpr size_t kSymbolRecordBytes = 74;
inline constexpr uint32_t kSymbolAttrId = 10019;
// Names, attribute texts and plumb points are read from symbols of this version on.
inline constexpr uint32_t kSymbolTextVersion = 0x00140003;
inline constexpr int32_t kSymbolAttributeCount = 7, kSymbolPlumbPointCount = 10;

// 2124: the definition record (its box put in order) with the caller's handle.
int64_t SymbolCreateDefinition(uint64_t handle, const void* record);
int64_t SymbolRequest2125(uint64_t a, uint64_t b);
int64_t SymbolRequest2125Ex(uint64_t a, uint64_t b, uint64_t c);
// 2126: a new reference of the definition; the aspect ratio travels with the record.
int64_t SymbolPlaceReference(uint64_t definition, const void* record);
int64_t SymbolPlaceReferenceOnEntity(uint64_t definition, const void* record, uint64_t entity, int32_t sub);
int64_t SymbolPlaceReferenceWithAspect(uint64_t definition, const void* record, double aspect);
int64_t SymbolPlaceReferenceMode(uint64_t wparam, uint64_t definition, const void* record, double aspect);
uint64_t SymbolGetDefinition(uint64_t reference);
int64_t SymbolRequest2128(uint64_t handle);
uint64_t SymbolFirstDefinitionElement(uint64_t definition);
uint64_t SymbolNextDefinitionElement(uint64_t definition, uint64_t element);
uint64_t SymbolFirstReference(uint64_t definition);
uint64_t SymbolNextReference(uint64_t definition, uint64_t reference);
int64_t SymbolRequest2133(uint64_t a, uint64_t b);
int64_t SymbolRequest2136(uint64_t a, uint64_t b);
int64_t SymbolRequest2136Count(uint64_t a, int32_t n);
int64_t SymbolRequest2136W2(uint64_t a);
int64_t SymbolRequest2136W3(uint64_t a);
int64_t SymbolRequest2137(uint64_t a);
// The elements of a reference's figure in the figure's own coordinates, each read into the
// caller's 228-byte buffer; 0 at the end.
uint64_t SymbolFirstElement(uint64_t reference, HostEntityRecord* buffer);
uint64_t SymbolNextElement(uint64_t element, HostEntityRecord* buffer);
double SymbolGetAspect(uint64_t reference);
int64_t SymbolRequest2138(uint64_t a, uint64_t b);
int64_t SymbolRequest2455(uint64_t a, const void* record);
int64_t HostSend1861Item0(uint16_t value, uint8_t flag);
int64_t HostSend1861Item1(uint16_t value, uint8_t flag);
int64_t HostSend1861Item2(uint16_t value, uint8_t flag);

// 1 and the 74-byte record of a definition; 0 when it cannot be read or is no definition.
int32_t SymbolReadDefinition(uint64_t definition, void* record);
uint64_t SymbolReplace(uint64_t entity, HostEntityRecord* record);
// The replacement; when it succeeds every reference of the definition is registered again.
uint64_t SymbolReplaceDefinition(uint64_t definition, void* record);
// A new entity list of the definition's elements placed as the reference places them (the caller
// frees it).
uint64_t SymbolExplode(uint64_t definition, uint64_t reference);
void SymbolExplodeElement(uint64_t element, const HostEntityRecord* referenceRecord, const GeoMatrix& placement,
                          uint64_t* list);
// The reference exploded and deleted; the new list, or 0.
uint64_t SymbolExplodeReference(uint64_t reference);
// A definition (every reference of it) or a reference exploded; the symbol is deleted when
// entities were made or its figure is empty. 1 when entities were made.
int32_t SymbolExplodeEntity(uint64_t entity);

uint32_t SymbolGetVersion(uint64_t entity);
// 1 and the text cut to size - 1 characters (the buffer cleared first); 0 otherwise.
int32_t SymbolGetName(uint64_t entity, char* buffer, size_t size);
// Attribute index 0 to 6: its label and value (a text without a line feed is all value).
int32_t SymbolGetAttribute(uint64_t entity, int32_t index, char* label, size_t labelSize, char* value,
                           size_t valueSize);
// Plumb point 0 to 9; a reference's is placed by its scale, rotation and insertion point.
int32_t SymbolGetPlumbPoint(uint64_t entity, int32_t index, GeoPoint* point);
double SymbolGetHeight(uint64_t entity);
