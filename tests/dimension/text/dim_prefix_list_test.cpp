// The prefix list of the attribute file: fields after the label up to a backslash, the English
// symbol names, the 32-byte cut and double-byte fields whose trail byte is a backslash.
#include <string>
#include <vector>

#include "dimension/dim_test_support.h"
#include "dimension/text/dim_prefix_list.h"

namespace {

class DimPrefixList : public DimTest {
protected:
    std::vector<std::string> Load(int32_t language, const std::string& key, const std::string& value) {
        host->Command().uiLanguage = language;
        WriteFile(AttributeFile(), "[PREFIXSTRING]\r\n" + key + "=" + value + "\r\n");
        std::vector<char> entries(kDimPrefixCapacity * kDimPrefixEntryBytes, '#');
        const int32_t count = DimGetPrefixList(entries.data());
        std::vector<std::string> list;
        for (int32_t i = 0; i < count; ++i) list.emplace_back(entries.data() + i * kDimPrefixEntryBytes);
        return list;
    }
};

TEST_F(DimPrefixList, FieldsAfterTheLabel) {
    using List = std::vector<std::string>;
    struct Case {
        int32_t language;
        const char* key;
        std::string value;
        List entries;
    };
    const Case cases[] = {
        {1041, "PREFIX_JPN", ",A,B\\", {"A", "B"}},
        {1041, "PREFIX_JPN", "Label,A,B", {"A", "B"}},
        {1041, "PREFIX_JPN", "NoComma", {}},
        {1041, "PREFIX_JPN", "", {}},
        {1041, "PREFIX_JPN", "L,A,,B\\C,D", {"A", "", "B"}},
        {1033, "PREFIX_ENG", "L,None,Phi,Other\\", {"", "\\U+03c6", "Other"}},
        {1033, "PREFIX_ENG", "L,Square,Pl/Mi,S Phi", {"\\U+25a1", "\\U+00b1", "S\\U+03c6"}},
        {1041, "PREFIX_JPN", "L,Phi", {"Phi"}},  // symbols are names of the English list only
        {1042, "PREFIX_KOR", "L," + std::string(40, 'k'), {std::string(32, 'k')}},
        // 0x83 0x5C is one character: its trail byte ends nothing.
        {1041, "PREFIX_JPN", "L,\x83\x5c,X\\", {"\x83\x5c", "X"}},
        {1041, "PREFIX_JPN", "L," + std::string(31, 'a') + "\x82\xa0", {std::string(31, 'a')}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Load(c.language, c.key, c.value), c.entries) << c.value;
    }
}

TEST_F(DimPrefixList, TwoHundredEntriesAtMost) {
    std::string value = "L";
    // Appended: GCC 12 falsely reports "," + a temporary as an overlapping copy (-Wrestrict).
    for (int i = 0; i < 210; ++i) value.append(",").append(std::to_string(i));
    const std::vector<std::string> list = Load(1041, "PREFIX_JPN", value);
    ASSERT_EQ(list.size(), 200u);
    EXPECT_EQ(list.back(), "199");
}

TEST_F(DimPrefixList, ChineseReadsItsOwnFile) {
    const std::string chinese = AttributeFile() + ".chn";
    Settings().SetSystem("CONFIG", "DIMATTRFILE_CHINESE", chinese);
    WriteFile(chinese, "[PREFIXSTRING]\r\nPREFIX_CHN=L,C1\r\n");
    EXPECT_EQ(Load(2052, "PREFIX_CHN", "L,wrong"), std::vector<std::string>{"C1"});
}

}  // namespace
