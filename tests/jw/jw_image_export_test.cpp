// Images on export: host images and the raster background become image strings and image-section
// entries (embedded) or bitmap files beside the JWW file (linked), named after the target; the
// section is read back by this system, by zlib's gzip reader and by Python's gzip module with the
// same pixels; the temporary texts and files are gone afterwards.
#include <gtest/gtest.h>
#include <stdio.h>
#include <tarnvel.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>

#include "conversion/export_run.h"
#include "e2e/korvan_program.h"
#include "fill/raster_background.h"
#include "geometry/geo_text.h"
#include "host/host_drawings.h"
#include "host/host_entity_ops.h"
#include "host/host_list.h"
#include "host/host_entity_record.h"
#include "hostsim/host_state.h"
#include "jw_image_fixture.h"
#include "jww_fixture.h"

namespace {

namespace hr = host_record;
using jwtest::BoxOf;
using jwtest::Bytes;
using jwtest::HostView;
using jwtest::ImageBox;
using jwtest::JwwFixture;
using jwtest::PictureOf;
using jwtest::ReportedErrors;
using jwtest::ScopedFolder;
using jwtest::SvgPicture;

std::vector<uint64_t> OfType(hostsim::SimHost& host, uint16_t type) {
    HostView view{host};
    std::vector<uint64_t> found;
    for (uint64_t e : view.Entities()) {
        if (view.Type(e) == type) found.push_back(e);
    }
    return found;
}

// Imports a drawing of embedded images, one per string, each a picture of its own.
void ImportPictures(const std::vector<std::string>& strings, const std::vector<jwtest::SectionEntry>& entries) {
    JwwFixture file;
    file.Count(WORD(strings.size()));
    double x = 0;
    for (const std::string& s : strings) file.Text(s.c_str(), x += 100, 20);
    file.Count(0);
    ASSERT_EQ(jwtest::ImportBytes(jwtest::Joined(file.Get(), jwtest::ImageSection(entries))), 1);
}

// The export to a target with the image mode and ABSOLUTEPATH given.
class ImageExport : public jwtest::ExportApp {
public:
    ImageExport(const std::string& target, int mode, int absolutePath) {
        app.SetCurrentFilePath(target.c_str());
        ExportCommonRules common = app.GetExportRules().CopyCommonToPage();
        common.convertXcdfMode = int16_t(mode);
        common.absolutePath = absolutePath;
        app.GetExportRules().SaveCommon(common, 0);
    }
};

// Exports the current drawing whole to the target with the image mode and ABSOLUTEPATH given;
// the codes the export reported go to *codes.
Bytes Export(const std::string& target, int mode, int absolutePath = 0, std::vector<UINT>* codes = nullptr) {
    ImageExport run(target, mode, absolutePath);
    ReportedErrors reported;  // of the export's own application object
    Bytes bytes = jwtest::StoreBytes([](CFile& file) {
        CKorvanDataAnalysis analysis;
        analysis.WriteJww(&file);
    });
    EXPECT_EQ(run.app.IsConversionDone(), 1);
    if (codes != nullptr) *codes = reported.Codes();
    return bytes;
}

// The entries of the image section at the end of a written file, found by their names.
struct Entry {
    size_t countAt;
    Bytes data;
};

Entry FindEntry(const Bytes& file, const std::string& name) {
    const auto at = std::search(file.begin(), file.end(), name.begin(), name.end());
    if (at == file.end() || at - file.begin() < 5) return {0, {}};
    const size_t nameAt = size_t(at - file.begin());
    const size_t sizeAt = nameAt + name.size();
    const uint32_t size = JwDecodeDword(&file[sizeAt]);
    if (sizeAt + 4 + size > file.size()) return {0, {}};
    return {nameAt - 5, Bytes(file.begin() + long(sizeAt + 4), file.begin() + long(sizeAt + 4 + size))};
}

std::string EmbeddedName(const std::string& windowsPath) {
    return std::string(CJwImage::MakeEmbeddedName(windowsPath.c_str(), 0));
}

// What Python's gzip module makes of the bytes; empty when Python is not there.
Bytes PythonGunzip(const Bytes& stream, const jwtest::fs::path& folder) {
    const jwtest::fs::path in = folder / "python-in.gz", out = folder / "python-out";
    jwtest::WriteBytes(in, stream);
    const std::string command =
        "python3 -c \"import gzip,sys; open(sys.argv[2],'wb').write(gzip.decompress(open(sys.argv[1],'rb').read()))\" "
        "'" +
        in.string() + "' '" + out.string() + "' 2>/dev/null";
    if (std::system(command.c_str()) != 0) return {};
    return jwtest::FileBytes(out);
}

TEST(JwImageExport, EmbedsAnImageThatEveryGzipReaderTakesAndThatComesBackWithItsPixels) {
    ScopedFolder folder;
    const Bytes bitmap = jwtest::BitmapFile(20, 12, 11);
    hostsim::TestHost host;
    ImportPictures({"^@BM%temp%a_bmp.bmp,50,30"}, {{"a_bmp.bmp.gz", jwtest::GzipMember(bitmap)}});
    const std::vector<uint64_t> before = OfType(host.Host(), hr::kImage);
    ASSERT_EQ(before.size(), 1u);
    const ImageBox placed = BoxOf(host->Entities().Record(before[0]));
    const size_t entities = HostView{host.Host()}.Entities().size();

    const std::string target = folder.Windows("plan.jww");
    std::vector<UINT> codes;
    const Bytes written = Export(target, 0, 0, &codes);
    EXPECT_TRUE(codes.empty());
    EXPECT_EQ(HostView{host.Host()}.Entities().size(), entities) << "the image string left the drawing";
    EXPECT_TRUE(OfType(host.Host(), hr::kText).empty());
    EXPECT_TRUE(folder.TempLeftovers().empty());
    EXPECT_FALSE(jwtest::fs::exists(folder.Path() / "plan.bmp")) << "embedded: no file beside the drawing";

    // The section: count 1, the entry named after the target, one gzip member of a bitmap file.
    const std::string name = EmbeddedName(folder.Windows("plan.bmp"));
    const Entry entry = FindEntry(written, name);
    ASSERT_FALSE(entry.data.empty()) << name;
    EXPECT_EQ(JwDecodeDword(&written[entry.countAt]), 1u);
    EXPECT_EQ(written[entry.countAt + 4], name.size());
    EXPECT_EQ(entry.countAt + 4 + 1 + name.size() + 4 + entry.data.size(), written.size())
        << "the section ends the file";
    std::vector<uint8_t> ours;
    ASSERT_EQ(JwGunzip(entry.data.data(), entry.data.size(), ours, kJwInflateLimit, nullptr), JwGzipResult::kDone);
    const Bytes bmp(ours.begin(), ours.end());
    EXPECT_EQ(bmp[0], 'B');
    const Bytes python = PythonGunzip(entry.data, folder.Path());
    if (!python.empty()) {
        EXPECT_EQ(python, bmp);
    }
    jwtest::WriteBytes(folder.Path() / "written.bmp", bmp);
    EXPECT_EQ(jwtest::Pixels(folder.Windows("written.bmp")), [&] {
        jwtest::WriteBytes(folder.Path() / "original.bmp", bitmap);
        return jwtest::Pixels(folder.Windows("original.bmp"));
    }());

    // Read back: one image at the same place with the same pixels.
    ReportedErrors errors;
    ASSERT_EQ(jwtest::ImportBytes(written), 1);
    EXPECT_TRUE(errors.Codes().empty());
    const std::vector<uint64_t> after = OfType(host.Host(), hr::kImage);
    ASSERT_EQ(after.size(), 1u);
    const uint8_t* record = host->Entities().Record(after[0]);
    const ImageBox back = BoxOf(record);
    EXPECT_NEAR(back.left, placed.left, 1e-6);
    EXPECT_NEAR(back.bottom, placed.bottom, 1e-6);
    EXPECT_NEAR(back.right, placed.right, 1e-6);
    EXPECT_NEAR(back.top, placed.top, 1e-6);
    const hostsim::SimImageFile* kept = host->State().images.File(hr::Get<uint64_t>(record, hr::kImageValue));
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(jwtest::Pixels(Win32UnmapPath(kept->path)), jwtest::Pixels(folder.Windows("original.bmp")));
}

// The frame of an image record: its box (first and second corner) and its direction.
std::array<double, 6> FrameOf(const uint8_t* record) {
    std::array<double, 6> frame{};
    for (size_t i = 0; i < frame.size(); ++i) frame[i] = hr::Get<double>(record, hr::kImageBox + 8 * i);
    return frame;
}

// A picture of 40 x 30 paper units turned by 30 degrees, on drawings at 1:1, 1:100 and 1:50,
// comes back from its own export where it stood, as large as it was and with its pixels: the
// string carries the size in paper units both ways.
TEST(JwImageExport, ATurnedPictureComesBackWithItsFrameAtEveryScale) {
    const Bytes bitmap = jwtest::BitmapFile(20, 12, 7);
    const double turn = 30 * 3.14159265358979323846 / 180;
    for (const double scale : {1.0, 100.0, 50.0}) {
        SCOPED_TRACE(scale);
        ScopedFolder folder;
        hostsim::TestHost host;
        JwwFixture file(scale);
        CJwString text;
        text.SetText("^@BM%temp%a_bmp.bmp,40,30");
        text.SetStart(100, 20);
        text.SetEnd(100 + 8 * std::cos(turn), 20 + 8 * std::sin(turn));
        text.SetCharWidth(4);
        text.SetCharHeight(4);
        file.Count(1).Record(kJwKindText, text);
        file.Count(0);
        ASSERT_EQ(jwtest::ImportBytes(
                      jwtest::Joined(file.Get(), jwtest::ImageSection({{"a_bmp.bmp.gz", jwtest::GzipMember(bitmap)}}))),
                  1);
        const std::vector<uint64_t> before = OfType(host.Host(), hr::kImage);
        ASSERT_EQ(before.size(), 1u);
        const std::array<double, 6> placed = FrameOf(host->Entities().Record(before[0]));
        EXPECT_NEAR(std::hypot(placed[2] - placed[0], placed[3] - placed[1]), 50 * scale, 1e-9 * scale)
            << "the diagonal of 40 x 30 paper units";

        jwtest::ReportedErrors errors;
        ASSERT_EQ(jwtest::ImportBytes(Export(folder.Windows("plan.jww"), 0)), 1);
        EXPECT_TRUE(errors.Codes().empty());
        const std::vector<uint64_t> after = OfType(host.Host(), hr::kImage);
        ASSERT_EQ(after.size(), 1u);
        const uint8_t* record = host->Entities().Record(after[0]);
        const std::array<double, 6> back = FrameOf(record);
        for (size_t i = 0; i < back.size(); ++i) {
            EXPECT_NEAR(back[i], placed[i], 1e-9 * std::max(1.0, std::fabs(placed[i]))) << i;
        }
        const hostsim::SimImageFile* kept = host->State().images.File(hr::Get<uint64_t>(record, hr::kImageValue));
        ASSERT_NE(kept, nullptr);
        jwtest::WriteBytes(folder.Path() / "original.bmp", bitmap);
        EXPECT_EQ(jwtest::Pixels(Win32UnmapPath(kept->path)), jwtest::Pixels(folder.Windows("original.bmp")));
    }
}

// A target whose folder or name holds commas: the picture's string and its section entry carry
// one name without a comma, and the picture comes back with its pixels. The import splits a string
// at its commas, and the entry had been named after the target up to its first comma.
TEST(JwImageExport, AnEmbeddedPictureComesBackWhateverTheTargetIsCalled) {
    const Bytes bitmap = jwtest::BitmapFile(6, 4, 21);
    for (const char* target : {"out,1/plan.jww", "plan,2.jww", "a,b/c,d,e.jww"}) {
        SCOPED_TRACE(target);
        ScopedFolder folder;
        hostsim::TestHost host;
        ImportPictures({"^@BM%temp%a_bmp.bmp,50,30"}, {{"a_bmp.bmp.gz", jwtest::GzipMember(bitmap)}});
        const Bytes written = Export(folder.Windows(target), 0);
        ReportedErrors errors;
        ASSERT_EQ(jwtest::ImportBytes(written), 1);
        EXPECT_TRUE(errors.Codes().empty());
        EXPECT_TRUE(OfType(host.Host(), hr::kText).empty()) << "the string stayed a text";
        const std::vector<uint64_t> images = OfType(host.Host(), hr::kImage);
        ASSERT_EQ(images.size(), 1u);
        const uint8_t* record = host->Entities().Record(images[0]);
        const hostsim::SimImageFile* kept = host->State().images.File(hr::Get<uint64_t>(record, hr::kImageValue));
        ASSERT_NE(kept, nullptr);
        jwtest::WriteBytes(folder.Path() / "original.bmp", bitmap);
        EXPECT_EQ(jwtest::Pixels(Win32UnmapPath(kept->path)), jwtest::Pixels(folder.Windows("original.bmp")));
    }
}

TEST(JwImageExport, LinksImagesAsBitmapsBesideTheDrawingNamedAfterIt) {
    ScopedFolder folder;
    jwtest::WriteBytes(folder.Path() / "plan.bmp", Bytes{'o', 'l', 'd'});  // taken: the names start at (1)
    hostsim::TestHost host;
    ImportPictures({"^@BM%temp%a_bmp.bmp,50,30", "^@BM%temp%b_bmp.bmp,40,40"},
                   {{"a_bmp.bmp.gz", jwtest::GzipMember(jwtest::BitmapFile(6, 4, 12))},
                    {"b_bmp.bmp.gz", jwtest::GzipMember(jwtest::BitmapFile(5, 5, 13))}});
    ASSERT_EQ(OfType(host.Host(), hr::kImage).size(), 2u);
    const std::string target = folder.Windows("plan.jww");
    const Bytes written = Export(target, 1);
    EXPECT_EQ(JwDecodeDword(&written[written.size() - 4]), 0u) << "an empty section closes the file";
    const std::string text(written.begin(), written.end());
    EXPECT_NE(text.find("^@BMplan(1).bmp,"), std::string::npos);
    EXPECT_NE(text.find("^@BMplan(2).bmp,"), std::string::npos);
    EXPECT_EQ(jwtest::FileBytes(folder.Path() / "plan.bmp"), (Bytes{'o', 'l', 'd'}));
    int w = 0, h = 0;
    EXPECT_FALSE(jwtest::Pixels(folder.Windows("plan(1).bmp"), &w, &h).empty());
    EXPECT_EQ(w, 6);
    EXPECT_FALSE(jwtest::Pixels(folder.Windows("plan(2).bmp"), &w, &h).empty());
    EXPECT_EQ(w, 5);
    EXPECT_TRUE(folder.TempLeftovers().empty());

    // With ABSOLUTEPATH the strings carry the full paths.
    const Bytes absolute = Export(target, 1, 1);
    const std::string absoluteText(absolute.begin(), absolute.end());
    EXPECT_NE(absoluteText.find("^@BM" + folder.Windows("plan(3).bmp") + ","), std::string::npos);
}

TEST(JwImageExport, WithoutImagesTheSectionIsEmptyAndImageStringsOfTheUserStay) {
    ScopedFolder folder;
    hostsim::TestHost host;
    ImportPictures({"^@BM%temp%a_bmp.bmp,50,30"}, {{"a_bmp.bmp.gz", jwtest::GzipMember(jwtest::BitmapFile(4, 4, 14))}});
    ASSERT_NE(HostAddText("^@BMmine.bmp", GeoPoint{0, 0}), 0u);
    const Bytes written = Export(folder.Windows("plan.jww"), 2);
    EXPECT_EQ(JwDecodeDword(&written[written.size() - 4]), 0u);
    const std::string text(written.begin(), written.end());
    EXPECT_NE(text.find("^@BMmine.bmp"), std::string::npos) << "written as a text";
    EXPECT_EQ(text.find("^@BMplan"), std::string::npos) << "no image strings in mode 2";
    EXPECT_EQ(OfType(host.Host(), hr::kText).size(), 1u) << "the user's text is still there";
    EXPECT_FALSE(jwtest::fs::exists(folder.Path() / "plan.bmp"));
}

// A file that, once the bytes written reach a limit, either fails with the file class's exception
// (a full disk) or gets a stop request from the user.
class InterruptedFile : public CMemFile {
public:
    InterruptedFile(ULONGLONG limit, bool stop) : m_limit(limit), m_stop(stop) {}
    void Write(const void* data, UINT count) override {
        if (GetPosition() + count > m_limit && !m_stop) AfxThrowFileException(CFileException::diskFull);
        if (GetPosition() + count > m_limit) ConvGetApp()->SetStopRequested(1);
        CMemFile::Write(data, count);
    }

private:
    ULONGLONG m_limit;
    bool m_stop;
};

// The image strings are texts in the host drawing only while the export runs: a stop or a failing
// file in the middle of the element section leaves the drawing as it was.
TEST(JwImageExport, AStopOrAFailingFileLeavesNoImageStringInTheDrawing) {
    ScopedFolder folder;
    hostsim::TestHost host;
    ImportPictures({"^@BM%temp%a_bmp.bmp,50,30", "^@BM%temp%b_bmp.bmp,40,40"},
                   {{"a_bmp.bmp.gz", jwtest::GzipMember(jwtest::BitmapFile(6, 4, 17))},
                    {"b_bmp.bmp.gz", jwtest::GzipMember(jwtest::BitmapFile(5, 5, 18))}});
    const size_t entities = HostView{host.Host()}.Entities().size();
    const std::string target = folder.Windows("plan.jww");
    const Bytes whole = Export(target, 0);
    const std::string text(whole.begin(), whole.end());
    const size_t firstString = text.find("^@BM");
    ASSERT_NE(firstString, std::string::npos);
    for (bool stop : {true, false}) {
        ImageExport run(target, 0, 0);
        InterruptedFile file(firstString, stop);
        bool failed = false;
        try {
            CKorvanDataAnalysis analysis;
            analysis.WriteJww(&file);
        } catch (CException* e) {
            e->Delete();
            failed = true;
        }
        EXPECT_EQ(failed, !stop);
        EXPECT_EQ(HostView{host.Host()}.Entities().size(), entities) << (stop ? "stop" : "failure");
        EXPECT_TRUE(OfType(host.Host(), hr::kText).empty()) << (stop ? "stop" : "failure");
        EXPECT_EQ(OfType(host.Host(), hr::kImage).size(), 2u);
        EXPECT_TRUE(folder.TempLeftovers().empty());
        run.app.SetStopRequested(0);
    }
}

TEST(JwImageExport, TheBackgroundRasterBecomesTheFirstImage) {
    ScopedFolder folder;
    hostsim::TestHost host;
    ImportPictures({}, {});
    std::vector<uint32_t> pixels;
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 16; ++x) pixels.push_back(jwtest::PicturePixel(x, y, 15));
    }
    const uint32_t raster = RstrCreateImage(16, 10, 24, 254, 254, pixels.data());
    RasterBackgroundRecord background{};
    background.state = 1;
    background.image = raster;
    background.x = 5;
    background.y = 50;
    background.scaleX = background.scaleY = 1;
    background.direction = GeoPoint{1, 0};
    ASSERT_EQ(RasterSetBackground(&background), 1);
    const std::string target = folder.Windows("plan.jww");
    std::vector<UINT> codes;
    const Bytes written = Export(target, 0, 0, &codes);
    EXPECT_TRUE(codes.empty());
    EXPECT_TRUE(folder.TempLeftovers().empty());
    const Entry entry = FindEntry(written, EmbeddedName(folder.Windows("plan.bmp")));
    ASSERT_FALSE(entry.data.empty());
    // Whole millimetres in the string: 16 pixels at 254 dots per inch are 1.6, 10 pixels exactly 1
    // (not the 0 that 10 / 254 x 25.4 = 0.99999... would truncate to).
    const std::string text(written.begin(), written.end());
    EXPECT_NE(text.find("^@BM%temp%" + std::string(CJwImage::MakeEmbeddedName(folder.Windows("plan.bmp").c_str(), 1)) +
                        ",1.000000,1.000000,0,0,1,0.000000"),
              std::string::npos);
    std::vector<uint8_t> bmp;
    ASSERT_EQ(JwGunzip(entry.data.data(), entry.data.size(), bmp, kJwInflateLimit, nullptr), JwGzipResult::kDone);
    jwtest::WriteBytes(folder.Path() / "background.bmp", Bytes(bmp.begin(), bmp.end()));
    int w = 0, h = 0;
    const std::vector<COLORREF> back = jwtest::Pixels(folder.Windows("background.bmp"), &w, &h);
    EXPECT_EQ(w, 16);
    EXPECT_EQ(h, 10);
    EXPECT_EQ(back, std::vector<COLORREF>(pixels.begin(), pixels.end()));
    RstrDeleteImage(raster);
}

// As a user runs it: korvan converts a drawing with an embedded image to JWW, and the JWW it wrote
// imports with the picture in the same place and the same pixels; nothing is left behind.
TEST(JwImageExport, KorvanConvertsADrawingWithAnImageAndTheImageComesBack) {
    ScopedFolder folder;
    const Bytes bitmap = jwtest::BitmapFile(20, 12, 16);
    JwwFixture file;
    file.Count(1).Text("^@BM%temp%a_bmp.bmp,50,30", 100, 20);
    file.Count(0);
    const jwtest::fs::path in = folder.Path() / "plan.jww", out = folder.Path() / "out" / "plan.jww";
    jwtest::WriteBytes(
        in, jwtest::Joined(file.Get(), jwtest::ImageSection({{"a_bmp.bmp.gz", jwtest::GzipMember(bitmap)}})));
    jwtest::fs::create_directory(out.parent_path());
    const std::string before = (folder.Path() / "before.svg").string(), after = (folder.Path() / "after.svg").string();

    const auto [imported, importStatus] = korvan_program::Run("import " + in.string() + " --svg " + before);
    ASSERT_EQ(importStatus, 0) << imported;
    const auto [converted, convertStatus] = korvan_program::Run("convert " + in.string() + " " + out.string());
    ASSERT_EQ(convertStatus, 0) << converted;
    EXPECT_NE(converted.find(out.string() + ": written, "), std::string::npos) << converted;
    const Bytes outBytes = jwtest::FileBytes(out);
    const std::string written(outBytes.begin(), outBytes.end());
    EXPECT_NE(written.find("^@BM%temp%"), std::string::npos) << "the image string";
    const auto [back, backStatus] = korvan_program::Run("import " + out.string() + " --svg " + after);
    ASSERT_EQ(backStatus, 0) << back;

    const Bytes beforeSvg = jwtest::FileBytes(before), afterSvg = jwtest::FileBytes(after);
    const SvgPicture first = PictureOf(std::string(beforeSvg.begin(), beforeSvg.end()));
    const SvgPicture second = PictureOf(std::string(afterSvg.begin(), afterSvg.end()));
    ASSERT_FALSE(first.placement.empty());
    EXPECT_EQ(second.placement, first.placement);
    EXPECT_EQ(first.data, bitmap);
    jwtest::WriteBytes(folder.Path() / "back.bmp", second.data);
    jwtest::WriteBytes(folder.Path() / "original.bmp", bitmap);
    EXPECT_EQ(jwtest::Pixels(folder.Windows("back.bmp")), jwtest::Pixels(folder.Windows("original.bmp")));
    EXPECT_EQ(jwtest::Pixels(folder.Windows("back.bmp")).size(), 20u * 12u);
    EXPECT_TRUE(folder.TempLeftovers().empty());
}

}  // namespace
