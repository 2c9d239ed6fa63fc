// A JWC drawing written with our own JWC writer, imported by korvan as a user would: the drawing
// gets the file's paper and scale, its line, circle, text and point, and its layer name.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "korvan_program.h"
#include "tests/jw/jwc_fixture.h"

namespace {

namespace fs = std::filesystem;

std::string TempPath(const std::string& name) {
    return (fs::temp_directory_path() / ("korvan-jwc-" + std::to_string(getpid()) + "-" + name)).string();
}

TEST(KorvanJwc, ImportsAJwcDrawingWithItsPaperScaleElementsAndNames) {
    jwtest::JwcHeaderFields fields;
    fields.identification = "JW_CAD(C)DATA";
    fields.memo = "site plan";
    fields.firstList = "1,1,1,1,0,0,0,0,0,0,0,3";  // A3
    fields.thirdList = "a:0,b:6";
    fields.floatScales[0] = 50;
    jwtest::JwcFixture file(fields);
    std::array<std::string, 256> layers{};
    layers[5] = "Walls";
    file.Line(0, 0, 518, 366)
        .Arc(259, 183, 50, 10000, 0, 360u << 16)
        .Text(100, 100, 200, 100, 0)
        .Raw(std::string("Hall\0\0", 6))
        .Point(10, 10)
        .Names(layers);
    const jwtest::Bytes& bytes = file.Get();
    const std::string jwc = TempPath("plan.jwc");
    std::ofstream(jwc, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    const std::string store = TempPath("plan.json");
    const auto [output, status] = korvan_program::Run("import " + jwc + " --save " + store);
    EXPECT_EQ(status, 0) << output;
    EXPECT_NE(output.find("paper 420 x 297 (code 19), scale 0.02"), std::string::npos) << output;
    EXPECT_NE(output.find("entities: 4 (1 circle, 1 line, 1 point, 1 text)"), std::string::npos) << output;
    EXPECT_NE(output.find("errors: 0"), std::string::npos) << output;
    std::stringstream saved;
    saved << std::ifstream(store).rdbuf();
    EXPECT_NE(saved.str().find("Hall"), std::string::npos) << "the text from the text block";
    EXPECT_NE(saved.str().find("\"Walls\""), std::string::npos) << "the layer name from the name tables";
    fs::remove(jwc);
    fs::remove(store);
}

}  // namespace
