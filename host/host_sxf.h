// The SXF named attributes of composites, ellipses and drawings (hatch type, region information
// and display mode, contour, external symbol, ellipse rotation, raster records, the attribute
// block) and the raster files kept whole as attributes. Writers answer 1 when the host kept the
// data; readers copy at most the family's size (the raster rectangle: the caller's capacity) and
// answer 1 when the attribute is there.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr int32_t kHostSxfContourBytes = 1024, kHostExternalSymbolBytes = 278, kHostSxfDBRasterBytes = 264,
                         kHostSxfAttributeBytes = 2326, kHostSxfDBRasterExBytes = 520;

int32_t HostSetSxfHatchType(uint64_t composite, int32_t type);
int32_t HostGetSxfHatchType(uint64_t composite, int32_t* type);
int32_t HostSetSxfRegionInfo(uint64_t composite, const void* data);  // 4 bytes
int32_t HostGetSxfRegionInfo(uint64_t composite, void* buffer);
int32_t HostSetSxfRegionDispMode(uint64_t composite, int32_t mode);
int32_t HostGetSxfRegionDispMode(uint64_t composite, int32_t* mode);
int32_t HostSetSxfContour(uint64_t composite, const void* data);
int32_t HostGetSxfContour(uint64_t composite, void* buffer);
int32_t HostDeleteSxfContour(uint64_t composite);
int32_t HostSetExternalSymbol(uint64_t composite, const void* data);
int32_t HostGetExternalSymbol(uint64_t composite, void* buffer);
int32_t HostDeleteExternalSymbol(uint64_t composite);
int32_t HostHasExternalSymbol(uint64_t composite);
int32_t HostSetEllipseRotation(uint64_t entity, double angle);
int32_t HostGetEllipseRotation(uint64_t entity, double* angle);

int32_t HostSetSxfDBRaster(uint64_t drawing, const void* data);
int32_t HostGetSxfDBRaster(uint64_t drawing, void* buffer);
int32_t HostDeleteSxfDBRaster(uint64_t drawing);
int32_t HostGetSxfRasterRect(uint64_t drawing, void* buffer, size_t capacity);
int32_t HostDeleteSxfRasterRect(uint64_t drawing);
int32_t HostSetSxfAttribute(uint64_t drawing, const void* data);
int32_t HostGetSxfAttribute(uint64_t drawing, void* buffer);
int32_t HostDeleteSxfAttribute(uint64_t drawing);
// Owner kind 1, 3 or 8 (anything else: 0 without sending); the id pairs with the kind the other
// way round (1: 10200, 3: 10201, 8: 10202).
int32_t HostSetSxfDBRasterEx(uint16_t ownerKind, uint64_t owner, const void* data);
int32_t HostGetSxfDBRasterEx(uint16_t ownerKind, uint64_t owner, void* buffer);
int32_t HostDeleteSxfDBRasterEx(uint16_t ownerKind, uint64_t owner);

// Reads the whole file at `path` and keeps it as the composite's "SXFRaster": 0 for a file that
// cannot be opened, is empty or larger than 2147483647 bytes, or is not read to its full size
// (nothing is kept then); else the host's answer to the write.
int32_t HostLoadSxfRasterFile(uint64_t composite, const char* path);
// Writes the composite's "SXFRaster" to `path` (an existing file is replaced). 0 without the
// attribute (no file is made) or when the file cannot be made; a write that falls short is a
// failure and the partial file is removed.
int32_t HostSaveSxfRasterFile(uint64_t composite, const char* path);
// As above, with the drawing's "SXFRotRaster".
int32_t HostSaveSxfRotRasterFile(uint64_t drawing, const char* path);
int32_t HostDeleteSxfRotRaster(uint64_t drawing);
