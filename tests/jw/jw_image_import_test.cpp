// The image section on import: embedded images (concatenated gzip members) and linked ones placed
// as host images at their strings, inside scaled blocks too; a TIFF placed by its own header; the
// texts that stay; entries that are damaged, dropped or too long for the file; and no temporary
// file left on any way out.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <memory>

#include "conversion/extr_cmd_dll.h"
#include "host/host_entity_record.h"
#include "geometry/geo_text.h"
#include "hostsim/host_state.h"
#include "hostsim/store_svg.h"
#include "jw_image_fixture.h"
#include "jww_fixture.h"

namespace {

namespace hr = host_record;
using jwtest::BoxOf;
using jwtest::Bytes;
using jwtest::HostView;
using jwtest::ImageBox;
using jwtest::JwwFixture;
using jwtest::ReportedErrors;
using jwtest::ScopedFolder;

constexpr const char* kEmbedded = "^@BM%temp%C__w_plan_bmp.bmp,50,30";
constexpr double kDensityX = 2.8316498316498318 * 96 / 72, kDensityY = 2.8333333333333335 * 96 / 72;

std::vector<uint64_t> OfType(const HostView& view, uint16_t type) {
    std::vector<uint64_t> found;
    for (uint64_t e : view.Entities()) {
        if (view.Type(e) == type) found.push_back(e);
    }
    return found;
}

// A drawing of one image string at (10, 20), followed by the bytes of its image section.
Bytes Drawing(const char* string, const Bytes& section) {
    JwwFixture file;
    file.Count(1).Text(string, 10, 20);
    file.Count(0);
    return jwtest::Joined(file.Get(), section);
}

// Where the import puts an image's lower left corner: the corner of the string's text frame, as
// the text stands when it is not replaced (images discarded).
GeoPoint TextCorner(const char* string) {
    hostsim::TestHost host;
    ConvGetApp()->SetDiscardImages(1);
    jwtest::ImportBytes(Drawing(string, jwtest::ImageSection({})));
    ConvGetApp()->SetDiscardImages(0);
    HostView view{host.Host()};
    const std::vector<uint64_t> texts = OfType(view, hr::kText);
    if (texts.size() != 1) return GeoPoint{NAN, NAN};
    const uint8_t* r = host->Entities().Record(texts[0]);
    GeoTextFrame frame;
    std::memcpy(&frame, r + hr::kFrame, sizeof frame);
    GeoPoint c1, c2, c3, c4;
    GeoTextFrameCorners(frame, &c1, &c2, &c3, &c4);
    return c2;
}

void ExpectPlaced(const ImageBox& box, GeoPoint corner, double width, double height) {
    EXPECT_NEAR(box.left, corner.x, 1e-9);
    EXPECT_NEAR(box.bottom, corner.y, 1e-9);
    EXPECT_NEAR(box.right - box.left, width, 1e-9);
    EXPECT_NEAR(box.top - box.bottom, height, 1e-9);
}

TEST(JwImageImport, PlacesAnEmbeddedBitmapOfTwoGzipMembersAtItsString) {
    ScopedFolder folder;
    const Bytes bitmap = jwtest::BitmapFile(20, 12, 1);
    const size_t half = bitmap.size() / 2;
    const Bytes members = jwtest::Joined(jwtest::GzipMember(Bytes(bitmap.begin(), bitmap.begin() + long(half))),
                                         jwtest::GzipMember(Bytes(bitmap.begin() + long(half), bitmap.end())));
    const GeoPoint corner = TextCorner(kEmbedded);
    hostsim::TestHost host;
    ReportedErrors errors;
    jwtest::ImportBytes(Drawing(kEmbedded, jwtest::ImageSection({{"C__w_plan_bmp.bmp.gz", members}})));
    EXPECT_TRUE(errors.Codes().empty());
    HostView view{host.Host()};
    EXPECT_TRUE(OfType(view, hr::kText).empty()) << "the string is replaced";
    const std::vector<uint64_t> images = OfType(view, hr::kImage);
    ASSERT_EQ(images.size(), 1u);
    const uint8_t* record = host->Entities().Record(images[0]);
    const ImageBox box = BoxOf(record);
    ExpectPlaced(box, corner, 50, 30);
    // 20 pixels across a width of 50: 0.4 pixels per unit, 12 pixels for the height of 30.
    EXPECT_NEAR(box.crop[0], 0, 1e-12);
    EXPECT_NEAR(box.crop[1], 12 / kDensityY, 1e-12);
    EXPECT_NEAR(box.crop[2], 20 / kDensityX, 1e-12);
    EXPECT_NEAR(box.crop[3], 0, 1e-12);
    EXPECT_EQ(hr::Get<int32_t>(record, hr::kImageInt42), 1) << "embedded";
    // The host holds the picture: both members' output, the whole bitmap file.
    const hostsim::SimImageFile* kept = host->State().images.File(hr::Get<uint64_t>(record, hr::kImageValue));
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(jwtest::FileBytes(kept->path), bitmap);
    EXPECT_TRUE(folder.TempLeftovers().empty());
    // A person looking at the drawing sees the picture in its frame.
    hostsim::SvgDrawn drawn;
    const std::string svg = hostsim::RenderDrawingSvg(host.Host(), host->Drawings().Current(), {}, &drawn);
    EXPECT_EQ(drawn.shapes, 1u);
    EXPECT_NE(svg.find("<image "), std::string::npos);
    EXPECT_NE(svg.find("href=\"data:image/bmp;base64,Qk"), std::string::npos) << "the bitmap file, \"BM\" first";
    EXPECT_NE(svg.find("width=\"50\" height=\"30\""), std::string::npos);
}

TEST(JwImageImport, ScalesAnEmbeddedImageWithTheInsertOfItsBlock) {
    ScopedFolder folder;
    const Bytes bitmap = jwtest::BitmapFile(8, 8, 2);
    hostsim::TestHost host;
    JwwFixture file;
    file.Count(1).Insert(1, 0, 0, 2, 2);
    file.Count(1).Definition(1, "picture", 1).Text(kEmbedded, 10, 20);
    ReportedErrors errors;
    jwtest::ImportBytes(
        jwtest::Joined(file.Get(), jwtest::ImageSection({{"C__w_plan_bmp.bmp.gz", jwtest::GzipMember(bitmap)}})));
    EXPECT_TRUE(errors.Codes().empty());
    HostView view{host.Host()};
    const std::vector<uint64_t> images = OfType(view, hr::kImage);
    ASSERT_EQ(images.size(), 1u);
    const ImageBox box = BoxOf(host->Entities().Record(images[0]));
    EXPECT_NEAR(box.right - box.left, 100, 1e-9);
    EXPECT_NEAR(box.top - box.bottom, 60, 1e-9);
    EXPECT_TRUE(OfType(view, hr::kText).empty());
}

// Two embedded pictures and a third entry of the first's bytes, placed by the texts of a block
// inserted 100 times: every image's path names a file of the host's library that holds exactly its
// picture, the one file of that picture, and the library holds those two files alone (the old host
// kept a file per placement besides).
TEST(JwImageImport, EveryPlacementOfAnEmbeddedPictureNamesTheOneLibraryFileOfItsPicture) {
    ScopedFolder folder;
    const Bytes first = jwtest::BitmapFile(4, 4, 3), second = jwtest::BitmapFile(6, 6, 4);
    constexpr int kInserts = 100;
    JwwFixture file;
    file.Count(kInserts);
    for (int i = 0; i < kInserts; ++i) file.Insert(1, 100.0 * i, 0);
    file.Count(1).Definition(1, "pictures", 3);
    file.Text("^@BM%temp%a_bmp.bmp,20,20", 0, 0).Text("^@BM%temp%b_bmp.bmp,20,20", 30, 0);
    file.Text("^@BM%temp%c_bmp.bmp,20,20", 60, 0);
    hostsim::TestHost host;
    ReportedErrors errors;
    jwtest::ImportBytes(
        jwtest::Joined(file.Get(), jwtest::ImageSection({{"a_bmp.bmp.gz", jwtest::GzipMember(first)},
                                                         {"b_bmp.bmp.gz", jwtest::GzipMember(second)},
                                                         {"c_bmp.bmp.gz", jwtest::GzipMember(first)}})));
    EXPECT_TRUE(errors.Codes().empty());
    HostView view{host.Host()};
    const std::vector<uint64_t> images = OfType(view, hr::kImage);
    ASSERT_EQ(images.size(), size_t(3 * kInserts));
    std::map<std::string, int> placed;  // the placements by the path each names
    for (const uint64_t image : images) {
        const uint8_t* record = host->Entities().Record(image);
        // 4 pixels across the first picture, 6 across the second.
        const Bytes& picture = std::lround(BoxOf(record).crop[2] * kDensityX) == 4 ? first : second;
        const std::string path = Win32MapPath(jwtest::StringAt(record, hr::kImageString130));
        ++placed[std::filesystem::path(path).lexically_normal().string()];
        ASSERT_EQ(jwtest::FileBytes(path), picture) << path;
    }
    std::map<std::string, int> library;
    for (const auto& entry : std::filesystem::directory_iterator(host->State().images.Folder())) {
        const std::string path = entry.path().lexically_normal().string();
        const auto naming = placed.find(path);
        library[path] = naming == placed.end() ? 0 : naming->second;
    }
    EXPECT_EQ(library, placed) << "the library's files, each with the placements naming it";
    EXPECT_EQ(placed.size(), 2u);
}

TEST(JwImageImport, PlacesALinkedImageFoundBesideTheDrawingAndNeverWritesIt) {
    ScopedFolder folder;
    const Bytes bitmap = jwtest::BitmapFile(10, 10, 3);
    jwtest::WriteBytes(folder.Path() / "pic.bmp", bitmap);
    const auto before = std::filesystem::last_write_time(folder.Path() / "pic.bmp");
    const char* string = "^@BMpic.bmp,,50,30";
    const GeoPoint corner = TextCorner(string);
    hostsim::TestHost host;
    ConvGetApp()->SetCurrentFilePath(folder.Windows("drawing.jww").c_str());
    ReportedErrors errors;
    jwtest::ImportBytes(Drawing(string, jwtest::ImageSection({})));
    ConvGetApp()->SetCurrentFilePath("");
    EXPECT_TRUE(errors.Codes().empty());
    HostView view{host.Host()};
    const std::vector<uint64_t> images = OfType(view, hr::kImage);
    ASSERT_EQ(images.size(), 1u);
    const uint8_t* record = host->Entities().Record(images[0]);
    ExpectPlaced(BoxOf(record), corner, 50, 30);
    EXPECT_EQ(hr::Get<int32_t>(record, hr::kImageInt42), 0) << "linked";
    EXPECT_EQ(jwtest::StringAt(record, hr::kImageString138), folder.Windows("pic.bmp"));
    EXPECT_EQ(jwtest::FileBytes(folder.Path() / "pic.bmp"), bitmap);
    EXPECT_EQ(std::filesystem::last_write_time(folder.Path() / "pic.bmp"), before);
}

// Pictures that many strings link are each placed with their own pixels' size, however often and
// in whatever order the strings name them.
TEST(JwImageImport, EveryStringOfAPictureLinkedOftenTakesThatPicturesSize) {
    ScopedFolder folder;
    jwtest::WriteBytes(folder.Path() / "a.bmp", jwtest::BitmapFile(20, 12, 4));
    jwtest::WriteBytes(folder.Path() / "b.bmp", jwtest::BitmapFile(8, 5, 5));
    const std::vector<std::pair<const char*, std::pair<int, int>>> strings{{"^@BMa.bmp,50,30", {20, 12}},
                                                                           {"^@BMb.bmp,40,25", {8, 5}},
                                                                           {"^@BMa.bmp,50,30", {20, 12}},
                                                                           {"^@BMb.bmp,40,25", {8, 5}},
                                                                           {"^@BMa.bmp,50,30", {20, 12}}};
    JwwFixture file;
    file.Count(WORD(strings.size()));
    double x = 0;
    for (const auto& s : strings) file.Text(s.first, x += 100, 20);
    file.Count(0);
    hostsim::TestHost host;
    ConvGetApp()->SetCurrentFilePath(folder.Windows("drawing.jww").c_str());
    ReportedErrors errors;
    jwtest::ImportBytes(file.Get());
    ConvGetApp()->SetCurrentFilePath("");
    EXPECT_TRUE(errors.Codes().empty());
    HostView view{host.Host()};
    const std::vector<uint64_t> images = OfType(view, hr::kImage);
    ASSERT_EQ(images.size(), strings.size());
    for (size_t i = 0; i < images.size(); ++i) {
        const ImageBox box = BoxOf(host->Entities().Record(images[i]));
        const auto [width, height] = strings[i].second;
        EXPECT_NEAR(box.left, 100.0 * double(i + 1), 1e-9) << i;
        EXPECT_NEAR(box.crop[1], height / kDensityY, 1e-12) << i;
        EXPECT_NEAR(box.crop[2], width / kDensityX, 1e-12) << i;
    }
}

// An uncompressed grey TIFF of 8 x 6 pixels, big-endian, its length a LONG, 300/1 dots per inch.
Bytes GreyTiff() {
    jwtest::ByteBuilder tiff;  // big-endian: written byte by byte
    const auto word = [&tiff](unsigned v) { tiff.Byte(v >> 8).Byte(v & 0xFF); };
    const auto dword = [&](uint32_t v) {
        word(v >> 16);
        word(v & 0xFFFF);
    };
    struct Tag {
        unsigned tag, type;
        uint32_t value;
    };
    const Tag tags[] = {{256, 3, 8}, {257, 4, 6}, {258, 3, 8},  {259, 3, 1}, {262, 3, 1}, {273, 4, 0},
                        {277, 3, 1}, {278, 4, 6}, {279, 4, 48}, {282, 5, 0}, {283, 5, 0}, {296, 3, 2}};
    const uint32_t count = sizeof tags / sizeof tags[0];
    const uint32_t rationalAt = 8 + 2 + 12 * count + 4, pixelsAt = rationalAt + 8;
    tiff.Text("MM");
    word(42);
    dword(8);
    word(count);
    for (const Tag& t : tags) {
        word(t.tag);
        word(t.type);
        dword(1);
        const uint32_t value = t.tag == 273 ? pixelsAt : t.type == 5 ? rationalAt : t.value;
        if (t.type == 3) {
            word(value);
            word(0);
        } else {
            dword(value);
        }
    }
    dword(0);
    dword(300);
    dword(1);
    for (int i = 0; i < 48; ++i) tiff.Byte(unsigned(i * 5));
    return tiff.Get();
}

// Placed by its string; the shown part is measured at the file's own 300 dots per inch.
TEST(JwImageImport, PlacesALinkedTiffAtItsOwnResolution) {
    ScopedFolder folder;
    jwtest::WriteBytes(folder.Path() / "scan.tif", GreyTiff());
    const std::string string = "^@BM" + folder.Windows("scan.tif") + ",40,30";
    const GeoPoint corner = TextCorner(string.c_str());
    hostsim::TestHost host;
    ReportedErrors errors;
    jwtest::ImportBytes(Drawing(string.c_str(), jwtest::ImageSection({})));
    EXPECT_TRUE(errors.Codes().empty());
    HostView view{host.Host()};
    const std::vector<uint64_t> images = OfType(view, hr::kImage);
    ASSERT_EQ(images.size(), 1u);
    const ImageBox box = BoxOf(host->Entities().Record(images[0]));
    ExpectPlaced(box, corner, 40, 30);
    // 8 pixels across 40: 0.2 per unit, 6 for the height of 30.
    const double dx = 2.8316498316498318 * 300 / 72, dy = 2.8333333333333335 * 300 / 72;
    EXPECT_NEAR(box.crop[1], 6 / dy, 1e-12);
    EXPECT_NEAR(box.crop[2], 8 / dx, 1e-12);
}

TEST(JwImageImport, AnEmbeddedStringWithoutItsSectionStaysATextWith219) {
    for (const bool withSection : {false, true}) {
        hostsim::TestHost host;
        ReportedErrors errors;
        JwwFixture file;
        file.Count(2).Text(kEmbedded, 10, 20).Text("^@BMother.bmp", 0, 0);
        file.Count(0);
        const Bytes bytes = withSection ? jwtest::Joined(file.Get(), jwtest::ImageSection({})) : file.Get();
        jwtest::ImportBytes(bytes);
        EXPECT_EQ(errors.Codes(), std::vector<UINT>{219}) << withSection;
        HostView view{host.Host()};
        EXPECT_EQ(OfType(view, hr::kText).size(), 2u) << "the strings from there on stay texts";
        EXPECT_TRUE(OfType(view, hr::kImage).empty());
    }
}

// An entry whose name leaves nothing is skipped whole: the entry after it is read in step.
TEST(JwImageImport, SkipsADroppedEntryAndReadsTheNextInStep) {
    ScopedFolder folder;
    const Bytes bitmap = jwtest::BitmapFile(4, 4, 4);
    hostsim::TestHost host;
    ReportedErrors errors;
    jwtest::ImportBytes(
        Drawing(kEmbedded, jwtest::ImageSection({{".bmp", Bytes(300, 0x55)},
                                                 {".bmp.gz", jwtest::GzipMember(bitmap)},
                                                 {"C__w_plan_bmp.bmp.gz", jwtest::GzipMember(bitmap)}})));
    EXPECT_TRUE(errors.Codes().empty());
    HostView view{host.Host()};
    EXPECT_EQ(OfType(view, hr::kImage).size(), 1u);
    EXPECT_TRUE(folder.TempLeftovers().empty());
}

TEST(JwImageImport, ADamagedEntryIs214AndTheFileGoesOn) {
    ScopedFolder folder;
    Bytes broken = jwtest::GzipMember(jwtest::BitmapFile(4, 4, 5));
    broken.erase(broken.end() - 6, broken.end());
    hostsim::TestHost host;
    ReportedErrors errors;
    jwtest::ImportBytes(Drawing(kEmbedded, jwtest::ImageSection({{"C__w_plan_bmp.bmp.gz", broken}})));
    EXPECT_EQ(errors.Codes(), std::vector<UINT>{214});
    HostView view{host.Host()};
    EXPECT_EQ(OfType(view, hr::kText).size(), 1u) << "no entry matches: the string stays, without a report";
    EXPECT_TRUE(folder.TempLeftovers().empty());
}

// A count or size larger than what remains ends the file (101) before anything is allocated, and
// the images already stored are deleted all the same.
TEST(JwImageImport, SizesLargerThanTheFileEndItWithNoFileLeft) {
    ScopedFolder folder;
    const Bytes good = jwtest::GzipMember(jwtest::BitmapFile(4, 4, 6));
    jwtest::ByteBuilder tooLong;
    tooLong.Dword(2).ShortString("a.bmp.gz").Dword(uint32_t(good.size())).Append(good);
    tooLong.ShortString("b.bmp.gz").Dword(0xFFFFFFF0u).Append(Bytes(10, 1));
    jwtest::ByteBuilder manyEntries;
    manyEntries.Dword(0x40000000u).ShortString("a.bmp").Dword(0);
    for (const Bytes& section : {tooLong.Get(), manyEntries.Get()}) {
        hostsim::TestHost host;
        EXPECT_EQ(jwtest::ImportBytes(Drawing(kEmbedded, section)), 101);
        EXPECT_TRUE(folder.TempLeftovers().empty());
    }
}

TEST(JwImageImport, DiscardedImagesAre218AndTheStringsStay) {
    ScopedFolder folder;
    ConvGetApp()->SetDiscardImages(1);
    hostsim::TestHost host;
    ReportedErrors errors;
    jwtest::ImportBytes(Drawing(
        kEmbedded, jwtest::ImageSection({{"C__w_plan_bmp.bmp.gz", jwtest::GzipMember(jwtest::BitmapFile(4, 4, 7))}})));
    ConvGetApp()->SetDiscardImages(0);
    EXPECT_EQ(errors.Codes(), std::vector<UINT>{218});
    HostView view{host.Host()};
    EXPECT_EQ(OfType(view, hr::kText).size(), 1u);
    EXPECT_TRUE(OfType(view, hr::kImage).empty());
    EXPECT_TRUE(folder.TempLeftovers().empty());
}

TEST(JwImageImport, ALinkedFileThatIsNoRegularImageIs215) {
    ScopedFolder folder;
    std::filesystem::create_directory(folder.Path() / "folder.bmp");
    jwtest::WriteBytes(folder.Path() / "photo.jpeg", jwtest::BitmapFile(4, 4, 8));
    for (const std::string name : {"folder.bmp", "photo.jpeg", "missing.bmp"}) {
        hostsim::TestHost host;
        ReportedErrors errors;
        const std::string string = "^@BM" + folder.Windows(name);
        jwtest::ImportBytes(Drawing(string.c_str(), jwtest::ImageSection({})));
        EXPECT_EQ(errors.Codes(), std::vector<UINT>{215}) << name;
        HostView view{host.Host()};
        EXPECT_EQ(OfType(view, hr::kText).size(), 1u) << name;
    }
}

}  // namespace
