// How korvan shows names and texts on the terminal: control characters and bytes that are not
// UTF-8 escaped, every other character (Japanese included) as it is, so that a name cannot clear
// the terminal, colour it or print a line of its own.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "hostsim/korvan_session.h"
#include "hostsim/korvan_shown.h"

namespace {

TEST(KorvanShown, ControlsAndBytesThatAreNotUtf8AreEscaped) {
    const struct {
        std::string text;
        std::string shown;
    } cases[] = {
        {"esc\x1b[2J\x1b[31mRED.jww", "esc\\e[2J\\e[31mRED.jww"},
        {"x\nIMPORTANT.jww: written, 99999 bytes\nzz.jww", "x\\nIMPORTANT.jww: written, 99999 bytes\\nzz.jww"},
        {"\a\b\t\v\f\r", "\\a\\b\\t\\v\\f\\r"},
        {std::string("a\0b", 3) + "\x01\x06\x0e\x1a\x1c\x1f\x7f", "a\\x00b\\x01\\x06\\x0e\\x1a\\x1c\\x1f\\x7f"},
        // C1 controls written as UTF-8 (U+0080 to U+009F); U+00A0 and on are characters.
        {"\xc2\x80\xc2\x9b[2J\xc2\x9f", "\\x80\\x9b[2J\\x9f"},
        {"\xc2\xa0\xc3\xa9", "\xc2\xa0\xc3\xa9"},
        // Bytes that are not UTF-8: a lone C1 byte, bytes no character starts with, an overlong
        // form, a surrogate, a character past U+10FFFF, a character cut short at the end.
        {"a\x9b"
         "b",
         "a\\x9bb"},
        {"\xff\xfe\xc0\xaf", "\\xff\\xfe\\xc0\\xaf"},
        {"\xed\xa0\x80", "\\xed\\xa0\\x80"},
        {"\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},
        {"図\xe9\x9d", "図\\xe9\\x9d"},
        {"\xe9\x9d"
         "a",
         "\\xe9\\x9da"},
        // Characters stay as they are: Japanese, four-byte ones, the backslash, nothing at all.
        {"図面/設計 Ａ.jww", "図面/設計 Ａ.jww"},
        {"\xf0\x9f\x93\x90 \xf4\x8f\xbf\xbf", "\xf0\x9f\x93\x90 \xf4\x8f\xbf\xbf"},
        {"C:\\a\\b.jww", "C:\\a\\b.jww"},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(hostsim::KorvanShown(c.text), c.shown) << c.shown;
    }
}

// Written into a stream as it goes (the plug-in's debug lines, when memory may be gone): the same
// escapes, and a last newline ends the line.
TEST(KorvanShown, PrintedIntoAStreamALastNewlineEndsTheLine) {
    const struct {
        std::string text;
        std::string printed;
    } cases[] = {
        {"Xandrel: the command stopped: B\x1b[31m\nother.jww: written, 1 bytes\n",
         "Xandrel: the command stopped: B\\e[31m\\nother.jww: written, 1 bytes\n"},
        {"no newline \xff", "no newline \\xff"},
        {"\n\n", "\\n\n"},
    };
    for (const auto& c : cases) {
        std::FILE* out = std::tmpfile();
        ASSERT_NE(out, nullptr);
        hostsim::KorvanPrintShown(out, c.text);
        std::rewind(out);
        std::string printed(256, '\0');
        printed.resize(std::fread(printed.data(), 1, printed.size(), out));
        std::fclose(out);
        EXPECT_EQ(printed, c.printed) << c.printed;
    }
}

// The progress line on the terminal shows the file's name so too.
TEST(KorvanShown, TheProgressLineShowsTheNameEscaped) {
    hostsim::KorvanCommandOptions options;
    options.phase = "import";
    EXPECT_EQ(hostsim::KorvanProgressLine(options, "a\x1b[2J\n.jww", 100),
              "import a\\e[2J\\n.jww [" + std::string(40, '#') + "] 100%");
}

}  // namespace
