// The SXF attributes through the substitute host: each family kept under its owner kind, id,
// name and size and refused for the wrong owner type; raster files kept whole and written back
// byte for byte, a file that reads short refused, and a write that falls short leaving no file.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "host/host_entity_record.h"
#include "host/host_ext_attr.h"
#include "host/host_messages.h"
#include "host/host_sxf.h"
#include "hostsim/sim_entities.h"
#include "hostsim/test_host.h"
#include "stored_attribute.h"

namespace {

using hostsim::TestHost;
namespace hr = host_record;
namespace fs = std::filesystem;

// Keeps SXF attributes on entities and drawings of a substitute host and checks them by several
// routes: the matching getter, the stored length under kind, owner, id and name, and the files
// written from them. The raster tests run from file to attribute and back to file, or place the
// attribute directly and test the writing alone. Files are compared as binary strings, so zero
// bytes count. One test changes the file size limit and a signal handler of the whole process and
// restores both before it checks the result.
std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class HostSxf : public ::testing::Test {
protected:
    void SetUp() override {
        drawing = host->Drawings().Create("a");
        // The process id keeps test processes that run at the same time out of each other's
        // folder, which TearDown removes with its contents.
        folder = fs::temp_directory_path() / ("host_sxf_" + std::to_string(getpid()));
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }
    // Builds an entity from a zeroed record in which the type alone is set, so two entities made
    // here differ for the readers by their type. It is then marked complete directly in the
    // substitute's store, without a host call.
    uint64_t NewEntity(uint16_t type) {
        uint8_t record[228] = {};
        hr::Set<uint16_t>(record, hr::kType, type);
        const uint64_t entity = host->Entities().Create(drawing, record, sizeof record);
        host->Entities().Find(entity)->complete = true;
        return entity;
    }
    TestHost host;
    uint64_t drawing = 0;
    fs::path folder;
};

TEST_F(HostSxf, EachFamilyIsKeptUnderItsOwnerKindIdNameAndSize) {
    const uint64_t composite = NewEntity(hr::kComposite);
    const uint64_t ellipse = NewEntity(hr::kEllipse);
    const uint64_t arc = NewEntity(hr::kEllipticArc);
    const uint64_t line = NewEntity(hr::kLine);
    std::vector<uint8_t> data(3000);
    // The step 7 is odd, so the pattern runs through all 256 byte values before it repeats. 3000
    // bytes cover the largest family, 2326.
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 7 + 1);
    const void* d = data.data();
    // One row per family. The set and get wrappers bring the different signatures, by value, by
    // pointer or with a leading kind, to one form, so that a single loop can test them all.
    struct Case {
        const char* name;
        std::function<int32_t(uint64_t)> set;
        std::function<int32_t(uint64_t, void*)> get;
        uint64_t owner;
        uint64_t wrongOwner;  // refused by the reader; 0 when any owner is read
        uint16_t kind;
        uint32_t id;
        int32_t bytes;
    };
    int32_t hatch = 0x01020304;
    double angle = 0.75;
    // The values passed by number take the first bytes of the pattern, replacing their initial
    // values. That way the loop can compare every family with the same data, whether it was set by
    // value or by pointer.
    std::memcpy(&hatch, d, 4);
    std::memcpy(&angle, d, 8);
    const Case cases[] = {
        {"SxfHatchType", [&](uint64_t o) { return HostSetSxfHatchType(o, hatch); },
         [](uint64_t o, void* b) { return HostGetSxfHatchType(o, static_cast<int32_t*>(b)); }, composite, line, 3,
         10201, 4},
        {"SxfRegionInfo", [&](uint64_t o) { return HostSetSxfRegionInfo(o, d); }, HostGetSxfRegionInfo, composite, line,
         3, 10201, 4},
        {"SxfACRegionDispMode", [&](uint64_t o) { return HostSetSxfRegionDispMode(o, hatch); },
         [](uint64_t o, void* b) { return HostGetSxfRegionDispMode(o, static_cast<int32_t*>(b)); }, composite, line, 3,
         10201, 4},
        {"SxfContour", [&](uint64_t o) { return HostSetSxfContour(o, d); }, HostGetSxfContour, composite, line, 3,
         10201, 1024},
        {"ExternallyDefinedSymbol", [&](uint64_t o) { return HostSetExternalSymbol(o, d); }, HostGetExternalSymbol,
         composite, line, 3, 10201, 278},
        {"EllipseRotationAngle", [&](uint64_t o) { return HostSetEllipseRotation(o, angle); },
         [](uint64_t o, void* b) { return HostGetEllipseRotation(o, static_cast<double*>(b)); }, ellipse, composite, 1,
         10202, 8},
        {"EllipseRotationAngle", [&](uint64_t o) { return HostSetEllipseRotation(o, angle); },
         [](uint64_t o, void* b) { return HostGetEllipseRotation(o, static_cast<double*>(b)); }, arc, 0, 1, 10202, 8},
        {"SxfDBRaster", [&](uint64_t o) { return HostSetSxfDBRaster(o, d); }, HostGetSxfDBRaster, drawing, 0, 8, 10200,
         264},
        {"SxfAttribute", [&](uint64_t o) { return HostSetSxfAttribute(o, d); }, HostGetSxfAttribute, drawing, 0, 8,
         10200, 2326},
        {"SxfDBRasterEx", [&](uint64_t o) { return HostSetSxfDBRasterEx(1, o, d); },
         [](uint64_t o, void* b) { return HostGetSxfDBRasterEx(1, o, b); }, line, 0, 1, 10200, 520},
        {"SxfDBRasterEx", [&](uint64_t o) { return HostSetSxfDBRasterEx(3, o, d); },
         [](uint64_t o, void* b) { return HostGetSxfDBRasterEx(3, o, b); }, composite, 0, 3, 10201, 520},
        {"SxfDBRasterEx", [&](uint64_t o) { return HostSetSxfDBRasterEx(8, o, d); },
         [](uint64_t o, void* b) { return HostGetSxfDBRasterEx(8, o, b); }, drawing, 0, 8, 10202, 520},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.kind));
        // Larger than any family and filled with 0xEE, so that a getter writing one byte too many
        // is seen. The pattern does not hold 0xEE at any of the sizes tested: at offset 4 it has
        // 29, for example.
        std::vector<uint8_t> buffer(3100, 0xEE);
        // Also shows that names keep families apart: hatch type, region info and display mode
        // share owner, kind 3, id 10201 and size 4, yet each starts out empty after the one before
        // it was set.
        EXPECT_EQ(c.get(c.owner, buffer.data()), 0);  // nothing kept yet
        ASSERT_EQ(c.set(c.owner), 1);
        EXPECT_EQ(StoredAttributeLength(c.kind, c.owner, c.id, c.name), c.bytes);
        EXPECT_EQ(c.get(c.owner, buffer.data()), 1);
        EXPECT_EQ(std::memcmp(buffer.data(), d, static_cast<size_t>(c.bytes)), 0);
        EXPECT_EQ(buffer[static_cast<size_t>(c.bytes)], 0xEE);
        if (c.wrongOwner) {
            // Cleared here because the successful reads above have already sent the message whose
            // absence is checked.
            host.Trace().Clear();
            EXPECT_EQ(c.get(c.wrongOwner, buffer.data()), 0);
            EXPECT_TRUE(host.Trace().Of(kMsgGetExtAttr).empty());  // refused before asking
        }
        // A null owner is refused by every setter in the table.
        EXPECT_EQ(c.set(0), 0);
    }
    EXPECT_EQ(HostHasExternalSymbol(composite), 1);
    // The line never had a symbol, and the composite's must survive this call for the next delete
    // to answer 1.
    EXPECT_EQ(HostDeleteExternalSymbol(line), 0);
    EXPECT_EQ(HostDeleteExternalSymbol(composite), 1);
    EXPECT_EQ(HostHasExternalSymbol(composite), 0);
    EXPECT_EQ(HostDeleteSxfContour(0), 0);
    EXPECT_EQ(HostDeleteSxfContour(composite), 1);
    // -1 means that nothing is stored under this key, as opposed to a length.
    EXPECT_EQ(StoredAttributeLength(3, composite, 10201, "SxfContour"), -1);
    EXPECT_EQ(HostDeleteSxfDBRasterEx(8, drawing), 1);
    EXPECT_EQ(StoredAttributeLength(8, drawing, 10202, "SxfDBRasterEx"), -1);

    host.Trace().Clear();
    uint8_t buffer[520];
    // The extended raster is set above for kinds 1, 3 and 8. Kind 2 is refused by set, get and
    // delete alike, before a message is sent.
    EXPECT_EQ(HostSetSxfDBRasterEx(2, composite, d), 0);
    EXPECT_EQ(HostGetSxfDBRasterEx(2, composite, buffer), 0);
    EXPECT_EQ(HostDeleteSxfDBRasterEx(2, composite), 0);
    EXPECT_TRUE(host.Trace().Messages().empty());
    EXPECT_EQ(HostDeleteSxfDBRasterEx(3, 0), 1);  // any owner, a null one included
}

TEST_F(HostSxf, ARasterFileIsKeptWholeAndWrittenBackByteForByte) {
    const uint64_t composite = NewEntity(hr::kComposite);
    std::string content;
    // 31 is odd, so all 256 byte values occur, zero and line ends among them. Handling the raster
    // as text or as a terminated string would change it.
    for (int i = 0; i < 5000; ++i) content.push_back(static_cast<char>(i * 31 % 256));
    const fs::path source = folder / "in.tif";
    // The temporary stream is closed at the end of the statement, so the file is complete before
    // it is loaded.
    std::ofstream(source, std::ios::binary) << content;
    const fs::path target = folder / "out.tif";
    // The target must not even be created when there is no raster to write.
    EXPECT_EQ(HostSaveSxfRasterFile(composite, target.c_str()), 0);  // nothing kept yet
    EXPECT_FALSE(fs::exists(target));

    ASSERT_EQ(HostLoadSxfRasterFile(composite, source.c_str()), 1);
    EXPECT_EQ(StoredAttributeLength(3, composite, 10201, "SXFRaster"), 5000);
    // The old file is 40 bytes longer than the raster, 5040 against 5000. Saving must cut it off,
    // or old bytes would remain at the end.
    std::ofstream(target, std::ios::binary) << "an older and longer file than the raster" << content;
    ASSERT_EQ(HostSaveSxfRasterFile(composite, target.c_str()), 1);
    EXPECT_EQ(ReadAll(target), content);

    struct Refused {
        const char* what;
        fs::path path;
    };
    std::ofstream(folder / "empty.tif", std::ios::binary).flush();
    // Three ways a load can fail: no such file, a file of size 0, and a path that is not a regular
    // file. None may replace the raster already kept.
    const Refused refused[] = {{"missing", folder / "none.tif"}, {"empty", folder / "empty.tif"}, {"folder", folder}};
    for (const Refused& r : refused) {
        EXPECT_EQ(HostLoadSxfRasterFile(composite, r.path.c_str()), 0) << r.what;
    }
    EXPECT_EQ(StoredAttributeLength(3, composite, 10201, "SXFRaster"), 5000);  // untouched

    const std::vector<uint8_t> rotated = {9, 8, 7, 0, 6};
    // The rotated raster belongs to the drawing, kind 8 and id 10200, and is stored here through
    // the general attribute call instead of a loader.
    HostExtAttrRecord record = HostMakeExtAttrRecord(10200, "SXFRotRaster");
    record.length = static_cast<int32_t>(rotated.size());
    // The record carries the address as a plain integer and owns nothing, so the vector has to
    // outlive the call that uses it.
    record.data = reinterpret_cast<uintptr_t>(rotated.data());
    ASSERT_NE(HostSetExtAttr(8, drawing, &record), 0u);
    const fs::path rotatedTarget = folder / "rot.tif";
    ASSERT_EQ(HostSaveSxfRotRasterFile(drawing, rotatedTarget.c_str()), 1);
    // The length is given because the fourth byte is zero and would otherwise end the string after
    // three.
    EXPECT_EQ(ReadAll(rotatedTarget), std::string("\x09\x08\x07\x00\x06", 5));
    EXPECT_EQ(HostDeleteSxfRotRaster(drawing), 1);
    EXPECT_EQ(HostSaveSxfRotRasterFile(drawing, rotatedTarget.c_str()), 0);
}

TEST_F(HostSxf, AFileThatReadsShortOfItsSizeIsRefused) {
    // A kernel file that reports a size of a page and reads a few bytes.
    const char* shortFile = "/sys/devices/system/cpu/online";
    std::error_code error;
    // The test needs a reported size above the bytes really read, say 4096 against 4. Where the
    // two agree there is no short read to provoke, and it is skipped.
    if (fs::file_size(shortFile, error) <= ReadAll(shortFile).size()) {
        GTEST_SKIP() << "no file that reads short of its size here";
    }
    const uint64_t composite = NewEntity(hr::kComposite);
    host.Trace().Clear();
    EXPECT_EQ(HostLoadSxfRasterFile(composite, shortFile), 0);
    EXPECT_TRUE(host.Trace().Of(kMsgSetExtAttr).empty());  // nothing kept
}

TEST_F(HostSxf, AWriteThatFallsShortLeavesNoFile) {
    const uint64_t composite = NewEntity(hr::kComposite);
    // 65536 bytes, far above the limit of 1000 set below, so the write cannot complete.
    const std::vector<uint8_t> raster(64 * 1024, 0x5A);
    HostExtAttrRecord record = HostMakeExtAttrRecord(10201, "SXFRaster");
    record.length = static_cast<int32_t>(raster.size());
    record.data = reinterpret_cast<uintptr_t>(raster.data());
    ASSERT_NE(HostSetExtAttr(3, composite, &record), 0u);
    const fs::path target = folder / "short.tif";

    // The file size limit makes the write stop after 1000 bytes.
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // By default this signal ends the process when the limit is passed. Ignored, it lets the write
    // fail with an error that the save can answer.
    const auto previous = signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // Lowers the soft limit alone. The hard limit stays, so the process may raise the soft one
    // again afterwards.
    small.rlim_cur = 1000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    // The answer is kept and checked later, because the limit holds for every file the process
    // writes, a test report included, and has to be lifted first.
    const int32_t answer = HostSaveSxfRasterFile(composite, target.c_str());
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, previous);

    EXPECT_EQ(answer, 0);
    EXPECT_FALSE(fs::exists(target));
    // The same save works once the limit is gone, which ties the refusal above to the short write
    // and shows that the kept raster was not harmed.
    ASSERT_EQ(HostSaveSxfRasterFile(composite, target.c_str()), 1);
    EXPECT_EQ(fs::file_size(target), raster.size());
}

}  // namespace
