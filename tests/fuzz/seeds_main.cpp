// fuzz_seeds OUT_FOLDER: writes the small seed files of every fuzz target, made with our own
// writers (the drawing fixtures of the tests, the archive, gzip members, bitmaps), into
// OUT_FOLDER/<target>/. The real drawings are seeds too; they are read in place.
#include <afx.h>
#include <windows.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "jw/jw_image_fixture.h"
#include "jw/jwc_fixture.h"
#include "jw/jww_fixture.h"

namespace {

namespace fs = std::filesystem;
using jwtest::ByteBuilder;
using jwtest::Bytes;

class SeedWriter {
public:
    SeedWriter(fs::path root, const std::string& target) : m_folder(std::move(root) / target) {
        fs::create_directories(m_folder);
    }
    void Write(const std::string& name, const Bytes& bytes) const {
        std::ofstream(m_folder / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
    }
    void Write(const std::string& name, const std::string& text) const { Write(name, Bytes(text.begin(), text.end())); }

private:
    fs::path m_folder;
};

void WriteJwwSeeds(const fs::path& root) {
    const SeedWriter out(root, "jww_import");
    jwtest::JwwFixture lines;
    lines.Count(3).Line(0, 0, 10, 0).Line(0, 0, 0, 10, 1, 2).Text("abc", 5, 5).Count(0);
    out.Write("lines_text.jww", jwtest::Joined(lines.Get(), jwtest::ImageSection({})));
    jwtest::JwwFixture blocks;
    blocks.Count(2).Insert(1, 10, 10).Solid(1, {0, 0, 10, 0, 10, 10, 0, 10}).Count(1).Definition(1, "B", 1);
    blocks.Line(0, 0, 1, 1).Count(0);
    out.Write("block.jww", blocks.Get());
}

void WriteJwcSeeds(const fs::path& root) {
    const SeedWriter out(root, "jwc_import");
    jwtest::JwcHeaderFields fields;
    fields.firstList = "1,1,1,1,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,3,420";
    fields.thirdList = "a:10";
    jwtest::JwcFixture file(fields);
    file.Line(259, 0, 518, 0).Arc(259, 0, 100, 5000, 0, 360u << 16).Text(0, 0, 10, 0, 0x10).Point(259, 0);
    file.Raw(std::string("AB\0", 3)).Names();
    out.Write("records.jwc", file.Get());
}

// Operation bytes in front (see the archive target), then data stored by the class library.
void WriteArchiveSeeds(const fs::path& root) {
    const SeedWriter out(root, "archive");
    CMemFile file;
    {
        CArchive archive(&file, CArchive::store);
        archive << CString("text") << WORD(3) << DWORD(70000) << 2.5 << CTime(1700000000);
        archive.WriteCount(70000);
        archive.Close();
    }
    Bytes stored(size_t(file.GetLength()));
    file.SeekToBegin();
    file.Read(stored.data(), UINT(stored.size()));
    out.Write("values.bin", ByteBuilder().Byte(6).Append({9, 1, 3, 6, 10, 11}).Append(stored).Get());
    // A new class with its name, an object of it holding a reference back to itself.
    ByteBuilder objects;
    objects.Byte(0).Word(0xFFFF).Word(1).Word(9).Text("CFuzzNode").Byte(1).Text("n").Word(1).Word(2).Word(0);
    out.Write("objects.bin", objects.Get());
    ByteBuilder custom;
    custom.Byte(0x80 | 4).Byte(7).Byte(8).Byte(9 + 12 * 2).Byte(10);
    custom.ShortString("abc").Long(1700000000).Word(2).Word(0xFFFF).Word(2).Word(5).Text("CData");
    out.Write("custom.bin", custom.Get());
}

// Section, key and value each end in "\" and one other character; the file follows; the mode is
// the last byte.
void WriteIniSeeds(const fs::path& root) {
    const SeedWriter out(root, "ini");
    const std::string file =
        "[ProductUpdate]\r\nCheck=1\r\nURL=https://a.example/x.txt\r\n\r\n[JIS]\nCheckOnStartup = 0\n";
    out.Write("set.ini", "JIS\\xCheckOnStartup\\x1\\x" + file + '\0');
    out.Write("new_section.ini", "Other\\xKey\\x\"quoted\"\\x" + file + '\0');
    out.Write("delete.ini", "ProductUpdate\\xURL\\x\\x" + file + '\2');
    out.Write("delete_section.ini", "JIS\\x\\x\\x" + file + '\3');
}

Bytes Tiff(bool bigEndian) {
    ByteBuilder tiff;
    auto word = [&](unsigned v) { bigEndian ? tiff.Byte(v >> 8).Byte(v & 0xFF) : tiff.Word(v); };
    auto dword = [&](uint32_t v) {
        if (bigEndian) {
            word(v >> 16);
            word(v & 0xFFFF);
        } else {
            tiff.Dword(v);
        }
    };
    tiff.Text(bigEndian ? "MM" : "II");
    word(42);
    dword(8);
    const unsigned tags[][3] = {{256, 3, 8}, {257, 4, 6}, {282, 5, 0}, {283, 5, 0}, {296, 3, 3}, {262, 3, 1}};
    word(6);
    const uint32_t rationalAt = 8 + 2 + 12 * 6 + 4;
    for (const auto& t : tags) {
        word(t[0]);
        word(t[1]);
        dword(1);
        if (t[1] == 3) {
            word(t[2]);
            word(0);
        } else {
            dword(t[1] == 5 ? rationalAt : t[2]);
        }
    }
    dword(0);
    dword(300);
    dword(1);
    return tiff.Get();
}

void WriteImageSeeds(const fs::path& root) {
    const SeedWriter tiffs(root, "tiff");
    tiffs.Write("little.tif", Tiff(false));
    tiffs.Write("big.tif", Tiff(true));
    const SeedWriter out(root, "image_section");
    const Bytes bitmap = jwtest::BitmapFile(3, 2, 1);
    out.Write("one_member.bin", jwtest::ImageSection({{"C__w_plan_bmp.bmp.gz", jwtest::GzipMember(bitmap)}}));
    const Bytes half(bitmap.begin(), bitmap.begin() + long(bitmap.size() / 2));
    const Bytes rest(bitmap.begin() + long(bitmap.size() / 2), bitmap.end());
    out.Write("two_members.bin",
              jwtest::ImageSection({{"pic.bmp.gz", jwtest::Joined(jwtest::GzipMember(half), jwtest::GzipMember(rest))},
                                    {"scan.tif.gz", jwtest::GzipMember(Tiff(true))}}));
    out.Write("plain.bin", jwtest::ImageSection({{"pic.bmp", bitmap}}));
}

void WriteUpdaterSeeds(const fs::path& root) {
    const SeedWriter info(root, "update_info");
    info.Write("service_pack.txt",
               "[cad20.0_SP]\r\nUpdate=20.1\r\nURL=https://update.example/download/setup%20sp1.exe?x=1\r\n"
               "Description=SP1\r\nSHA256=" +
                   std::string(64, 'a') + "\r\n");
    info.Write("patch.txt", "[cad20.0_SP]\nUpdate=20.0\n[cad20.0_Patch]\nUpdate=20.05\nURL=https://h:8443/p/fix.msi\n");
    // What the line rule judges: a byte order mark, lines ended by a CR alone, blanks around a
    // section's name, a line that begins with "[" ending a section, and answers that are no
    // update information (a login page, JSON).
    info.Write("byte_order_mark.txt", "\xEF\xBB\xBF[cad20.0_SP]\r\nUpdate=20.1\r\nURL=https://u.example/s.exe\r\n");
    info.Write("cr_lines.txt", "[cad20.0_SP]\rUpdate=20.1\rURL=https://u.example/s.exe\r");
    info.Write("blank_section.txt", "  [ cad20.0_SP ]  \r\nUpdate = 20.1\r\n[]\r\nURL=https://u.example/x.exe\r\n");
    info.Write("login.txt", "<html>\r\n[Login required]\r\nuser=\r\n</html>\r\n");
    info.Write("json.txt", "[{\"error\": \"not found\", \"status\": 404}]\n");
    const SeedWriter dates(root, "http_date");
    dates.Write("gmt.txt", "Wed, 21 Oct 2015 07:28:00 GMT");
    dates.Write("leap.txt", "Tue, 29 Feb 2000 23:59:59 GMT");
}

// The file's number, a fit class and a size on a line each, then the file (see the target).
void WriteDimSettingsSeeds(const fs::path& root) {
    const SeedWriter out(root, "dim_settings");
    out.Write("table.dat", std::string("6H7\n8\nFitToler 2 4\nH7//hole h6\n3 6 6 10\n12 0 15 0\n0 -8 0 -9\n"));
    out.Write("angle_table.dat", std::string("8g6\n1\nFitToler 1 2 g6 0 3 -2//upper * \n"));
    out.Write("dialogs.ini",
              std::string("3\n\n[DIM_FITFILE]\r\nDIM_CURRENT_FITFILENO=2\r\n"
                          "[DIM_FITFILE_NAME]\r\n2=Second.dat\r\n[DIM_TOLERANCE]\r\nTOP_POSITION_X=12\r\n"));
    out.Write("change.ini",
              std::string("0\n\n[ChangeDimFlg]\nDrawTimeFlg=0\nDelAuxFlg=0\n[ChangeDimNo]\nDecimalNo=3\n"));
    out.Write("attributes.ini", std::string("5\n\n[PREFIXSTRING]\nPREFIX_JPN=0,Phi,R,C,Square\\\n[MULTICONFIG]\n"
                                            "DrawForm=1\n"));
}

// The trip target's bytes are the choices of a drawing: any bytes make one (zeros once they run out).
void WriteTripSeeds(const fs::path& root) {
    const SeedWriter out(root, "jww_trip");
    std::mt19937 engine(7);
    for (const size_t size : {16, 96, 400}) {
        Bytes choices(size);
        for (BYTE& b : choices) b = BYTE(engine());
        out.Write("choices_" + std::to_string(size) + ".bin", choices);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_seeds OUT_FOLDER\n");
        return 2;
    }
    const fs::path root = argv[1];
    WriteJwwSeeds(root);
    WriteJwcSeeds(root);
    WriteArchiveSeeds(root);
    WriteIniSeeds(root);
    WriteImageSeeds(root);
    WriteUpdaterSeeds(root);
    WriteDimSettingsSeeds(root);
    WriteTripSeeds(root);
    return 0;
}
