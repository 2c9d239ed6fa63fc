// The SXF named attributes and the raster files kept whole as attributes.
#include "host/host_sxf.h"

#include <windows.h>

#include <limits>
#include <memory>
#include <new>

#include "host/host_attr_access.h"
#include "host/host_entity_record.h"
#include "host/host_ext_attr.h"

namespace {

namespace hr = host_record;
using host_attr::Find;
using host_attr::ReadInto;
using host_attr::Stored;
using host_attr::TypeOf;
using host_attr::Write;

// These ids go to the host together with an owner kind and a name, and writing, reading and
// deleting must all use the same combination to reach the same attribute. The families below pair
// group with 10201, entity with 10202 and drawing with 10200; `RasterExId` pairs them differently,
// so an id cannot be derived from the kind alone.
constexpr uint32_t kCompositeId = 10201, kEntityId = 10202, kDrawingId = 10200;

// One SXF attribute: its owner kind, id, name, size and the owner type a reader requires (0:
// none).
struct SxfFamily {
    uint16_t kind;
    uint32_t id;
    const char* name;
    // Zero for the raster rectangle and the rotated raster, whose size is not fixed here. `Set`
    // and `Get` pass this size on, so those two families are read by other routes.
    int32_t bytes;
    uint16_t type;
    uint16_t otherType;  // a second type the reader accepts, 0 for none

    // A zero owner is refused before its type is looked up. The ellipse rotation, for example,
    // accepts an ellipse or an elliptic arc, while a drawing family with type 0 accepts every
    // nonzero handle.
    bool Accepts(uint64_t owner) const {
        if (owner == 0) {
            return false;
        }
        const uint16_t ownerType = type ? TypeOf(owner) : 0;
        // The test for a nonzero `otherType` matters: without it, an owner whose type came back as
        // 0 would match each family that has no second type.
        return type == 0 || ownerType == type || (otherType != 0 && ownerType == otherType);
    }
    // The owner's type is not checked here, though `Get` and `Remove` do check it: the caller must
    // pass an owner of the right type, or the value cannot be read back through `Get`. `data` must
    // hold at least `bytes` readable bytes.
    int32_t Set(uint64_t owner, const void* data) const {
        if (owner == 0 || data == nullptr) {
            return 0;
        }
        return Write(kind, owner, id, name, data, bytes) != 0 ? 1 : 0;
    }
    // The buffer must have room for the family's full size, for example 2326 bytes for the
    // attribute block, because no capacity is passed in.
    int32_t Get(uint64_t owner, void* buffer) const {
        if (!buffer || !Accepts(owner)) {
            return 0;
        }
        return ReadInto(kind, owner, id, name, buffer, static_cast<size_t>(bytes));
    }
    // The answer 1 means that the owner was accepted and the deletion requested; it does not tell
    // whether the attribute existed.
    int32_t Remove(uint64_t owner) const {
        if (!Accepts(owner)) {
            return 0;
        }
        host_attr::Delete(kind, owner, id, name);
        return 1;
    }
};

// The size 4 must stay equal to that of the `int32_t` whose address the setter and getter pass.
constexpr SxfFamily kHatchType{kHostOwnerGroup, kCompositeId, "SxfHatchType", 4, hr::kComposite, 0};
constexpr SxfFamily kRegionInfo{kHostOwnerGroup, kCompositeId, "SxfRegionInfo", 4, hr::kComposite, 0};
constexpr SxfFamily kRegionDispMode{kHostOwnerGroup, kCompositeId, "SxfACRegionDispMode", 4, hr::kComposite, 0};
constexpr SxfFamily kContour{kHostOwnerGroup, kCompositeId, "SxfContour", kHostSxfContourBytes, hr::kComposite, 0};
constexpr SxfFamily kExternalSymbol{kHostOwnerGroup,          kCompositeId,   "ExternallyDefinedSymbol",
                                    kHostExternalSymbolBytes, hr::kComposite, 0};
constexpr SxfFamily kEllipseRotation{kHostOwnerEntity, kEntityId,       "EllipseRotationAngle", 8,
                                     hr::kEllipse,     hr::kEllipticArc};
constexpr SxfFamily kDBRaster{kHostOwnerDrawing, kDrawingId, "SxfDBRaster", kHostSxfDBRasterBytes, 0, 0};
constexpr SxfFamily kAttribute{kHostOwnerDrawing, kDrawingId, "SxfAttribute", kHostSxfAttributeBytes, 0, 0};
constexpr SxfFamily kRasterRect{kHostOwnerDrawing, kDrawingId, "SxfRasterRect", 0, 0, 0};
constexpr SxfFamily kRotRaster{kHostOwnerDrawing, kDrawingId, "SXFRotRaster", 0, 0, 0};
constexpr char kRasterName[] = "SXFRaster";

// The id of "SxfDBRasterEx" by owner kind, paired the other way round; 0 for another kind.
uint32_t RasterExId(uint16_t ownerKind) {
    // Only the group keeps the id it has in the families above. An entity gets 10200 here instead
    // of 10202, and a drawing gets 10202 instead of 10200.
    switch (ownerKind) {
        case kHostOwnerEntity:
            return kDrawingId;
        case kHostOwnerGroup:
            return kCompositeId;
        case kHostOwnerDrawing:
            return kEntityId;
        default:
            return 0;
    }
}

// Writes what the host keeps under the name to a new file at `path`; a short write removes the
// file it made.
int32_t SaveToFile(uint16_t kind, uint64_t owner, uint32_t id, const char* name, const char* path) {
    if (owner == 0 || path == nullptr) {
        return 0;
    }
    const Stored stored = Find(kind, owner, id, name);
    // This is tested before the file is created, because `CREATE_ALWAYS` empties an existing file:
    // with nothing stored, a file already at `path` stays as it was.
    if (stored.count <= 0 || stored.length <= 0) {
        return 0;
    }
    const HANDLE file = CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return 0;
    }
    const auto length = static_cast<DWORD>(stored.length);
    DWORD written = 0;
    const BOOL wrote = WriteFile(file, stored.data, length, &written, nullptr);
    // The handle must be closed before `DeleteFileA`: it was opened without delete sharing, so
    // deleting the file while it is open would fail.
    CloseHandle(file);
    // `WriteFile` can report success with fewer bytes written, so the count is compared too. A
    // file that stood at `path` before is lost in this case as well.
    if (!wrote || written != length) {
        DeleteFileA(path);
        return 0;
    }
    return 1;
}

}  // namespace

int32_t HostSetSxfHatchType(uint64_t composite, int32_t type) { return kHatchType.Set(composite, &type); }
int32_t HostGetSxfHatchType(uint64_t composite, int32_t* type) { return kHatchType.Get(composite, type); }
int32_t HostSetSxfRegionInfo(uint64_t composite, const void* data) { return kRegionInfo.Set(composite, data); }
int32_t HostGetSxfRegionInfo(uint64_t composite, void* buffer) { return kRegionInfo.Get(composite, buffer); }
int32_t HostSetSxfRegionDispMode(uint64_t composite, int32_t mode) { return kRegionDispMode.Set(composite, &mode); }
int32_t HostGetSxfRegionDispMode(uint64_t composite, int32_t* mode) { return kRegionDispMode.Get(composite, mode); }

int32_t HostSetSxfContour(uint64_t composite, const void* data) { return kContour.Set(composite, data); }
int32_t HostGetSxfContour(uint64_t composite, void* buffer) { return kContour.Get(composite, buffer); }
// Unlike `Remove`, this asks only for a nonzero handle and does not look at the owner's type.
int32_t HostDeleteSxfContour(uint64_t composite) {
    if (composite == 0) {
        return 0;
    }
    host_attr::Delete(kContour.kind, composite, kContour.id, kContour.name);
    return 1;
}

int32_t HostSetExternalSymbol(uint64_t composite, const void* data) { return kExternalSymbol.Set(composite, data); }
int32_t HostGetExternalSymbol(uint64_t composite, void* buffer) { return kExternalSymbol.Get(composite, buffer); }
int32_t HostDeleteExternalSymbol(uint64_t composite) { return kExternalSymbol.Remove(composite); }
// Presence is found by reading the attribute into a scratch buffer that is then dropped, so an
// owner that is not a composite answers 0 too.
int32_t HostHasExternalSymbol(uint64_t composite) {
    uint8_t data[kHostExternalSymbolBytes];
    return kExternalSymbol.Get(composite, data);
}

int32_t HostSetEllipseRotation(uint64_t entity, double angle) { return kEllipseRotation.Set(entity, &angle); }
int32_t HostGetEllipseRotation(uint64_t entity, double* angle) { return kEllipseRotation.Get(entity, angle); }

int32_t HostSetSxfDBRaster(uint64_t drawing, const void* data) { return kDBRaster.Set(drawing, data); }
int32_t HostGetSxfDBRaster(uint64_t drawing, void* buffer) { return kDBRaster.Get(drawing, buffer); }
int32_t HostDeleteSxfDBRaster(uint64_t drawing) { return kDBRaster.Remove(drawing); }

// The family's size is 0, so `Get` would offer no room; the caller's capacity is passed instead,
// and the family supplies just the kind, id and name.
int32_t HostGetSxfRasterRect(uint64_t drawing, void* buffer, size_t capacity) {
    if (drawing == 0 || buffer == nullptr) {
        return 0;
    }
    return ReadInto(kRasterRect.kind, drawing, kRasterRect.id, kRasterRect.name, buffer, capacity);
}
int32_t HostDeleteSxfRasterRect(uint64_t drawing) { return kRasterRect.Remove(drawing); }

int32_t HostSetSxfAttribute(uint64_t drawing, const void* data) { return kAttribute.Set(drawing, data); }
int32_t HostGetSxfAttribute(uint64_t drawing, void* buffer) { return kAttribute.Get(drawing, buffer); }
int32_t HostDeleteSxfAttribute(uint64_t drawing) { return kAttribute.Remove(drawing); }

// An unknown owner kind gives id 0 and is refused before anything is written. `data` must hold 520
// bytes.
int32_t HostSetSxfDBRasterEx(uint16_t ownerKind, uint64_t owner, const void* data) {
    const uint32_t id = RasterExId(ownerKind);
    if (id == 0 || owner == 0 || data == nullptr) {
        return 0;
    }
    return Write(ownerKind, owner, id, "SxfDBRasterEx", data, kHostSxfDBRasterExBytes) != 0 ? 1 : 0;
}

int32_t HostGetSxfDBRasterEx(uint16_t ownerKind, uint64_t owner, void* buffer) {
    const uint32_t id = RasterExId(ownerKind);
    if (id == 0 || owner == 0 || buffer == nullptr) {
        return 0;
    }
    return ReadInto(ownerKind, owner, id, "SxfDBRasterEx", buffer, kHostSxfDBRasterExBytes);
}

int32_t HostDeleteSxfDBRasterEx(uint16_t ownerKind, uint64_t owner) {
    const uint32_t id = RasterExId(ownerKind);
    if (id == 0) {
        return 0;
    }
    host_attr::Delete(ownerKind, owner, id, "SxfDBRasterEx");
    return 1;
}

int32_t HostLoadSxfRasterFile(uint64_t composite, const char* path) {
    if (composite == 0 || path == nullptr) {
        return 0;
    }
    // Sharing for reading only keeps others from opening the file for writing while the handle is
    // open, so the size taken below still holds for the read.
    const HANDLE file =
        CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return 0;
    }
    DWORD high = 0;
    const DWORD size = GetFileSize(file, &high);
    // `GetFileSize` returns the low 32 bits and puts the rest in `high`: a file of 4294967396
    // bytes would give size 100 and high 1. The upper limit is there because `Write` takes the
    // length as an `int32_t`.
    if (size == INVALID_FILE_SIZE || size == 0 || high != 0 ||
        size > static_cast<DWORD>(std::numeric_limits<int32_t>::max())) {
        CloseHandle(file);
        return 0;
    }
    // A failed allocation gives null instead of throwing, so control still reaches `CloseHandle`
    // and the function answers 0.
    const std::unique_ptr<uint8_t[]> content(new (std::nothrow) uint8_t[size]);
    DWORD read = 0;
    const BOOL done = content && ReadFile(file, content.get(), size, &read, nullptr);
    CloseHandle(file);
    if (!done || read != size) {
        return 0;
    }
    const uint32_t kept =
        Write(kHostOwnerGroup, composite, kCompositeId, kRasterName, content.get(), static_cast<int32_t>(size));
    return kept != 0 ? 1 : 0;
}

// Uses the same kind, id and name as `HostLoadSxfRasterFile`, which is what makes the two a pair.
int32_t HostSaveSxfRasterFile(uint64_t composite, const char* path) {
    return SaveToFile(kHostOwnerGroup, composite, kCompositeId, kRasterName, path);
}

// The length comes from what the host has stored, so the family's size of 0 plays no part.
int32_t HostSaveSxfRotRasterFile(uint64_t drawing, const char* path) {
    return SaveToFile(kRotRaster.kind, drawing, kRotRaster.id, kRotRaster.name, path);
}

int32_t HostDeleteSxfRotRaster(uint64_t drawing) { return kRotRaster.Remove(drawing); }
