// The small settings files of the system data folder: change rules, deform switches, the frame
// line colour and width with their fallbacks on the caller's colour, dialog positions, and the
// unit names of the host's resource library.
#include <windows.h>

#include <string>

#include "dimension/attributes/dim_attribute_set.h"
#include "dimension/attributes/dim_settings_files.h"
#include "dimension/dim_test_support.h"
#include "hostsim/sim_styles.h"

namespace {

// Most tests read once without a settings file, to see the defaults, and again after writing a
// short one into the system data folder. The change rules live in shared state that the reader
// fills and DimSetChangeMode alters, so the order of those calls matters. Dialog positions need a
// real window, because its rectangle is the default when nothing is saved. The folder comes from
// the host's HOMEDIR entry, and without it no path can be built.
class DimSettingsFiles : public DimTest {
protected:
    void SetColourInUse(uint16_t index, bool inUse) { host->StyleTables(drawing)->colours[index].inUse = inUse; }
};

TEST_F(DimSettingsFiles, ChangeRulesAreKeptAndChangeModeZeroTurnsBackToDrawTime) {
    // The result is the zero suppression flag: 0 without a file, and 3 once ChgZeroSupFlg=3 is
    // read below.
    EXPECT_EQ(DimGetChangeDimSettings(), 0);
    EXPECT_EQ(DimKeptChangeDimSettings().drawTimeFlg, 1);
    EXPECT_EQ(DimKeptChangeDimSettings().decimalNo, 2);
    EXPECT_EQ(DimGetDeleteAuxFlag(), 1);
    WriteFile(SystemData("ChangeDim.ini"),
              "[ChangeDimFlg]\r\nDrawTimeFlg=0\r\nUnitFlg=1\r\nChgZeroSupFlg=3\r\nDelAuxFlg=0\r\n"
              "[ChangeDimNo]\r\nDimUnit=4\r\nDecimalNo=1\r\n");
    EXPECT_EQ(DimGetChangeDimSettings(), 3);
    // This is a reference to the kept settings, so the checks after DimSetChangeMode see the
    // change without fetching them again.
    const DimChangeDimSettings& kept = DimKeptChangeDimSettings();
    EXPECT_EQ(kept.drawTimeFlg, 0);
    EXPECT_EQ(kept.unitFlg, 1);
    EXPECT_EQ(kept.dimUnit, 4);
    EXPECT_EQ(kept.decimalNo, 1);
    EXPECT_EQ(DimGetDeleteAuxFlag(), 0);
    // Mode 0 puts only the draw-time flag back to 1 here; the unit flag read from the file stays.
    EXPECT_EQ(DimSetChangeMode(0), 0);
    EXPECT_EQ(kept.drawTimeFlg, 1);
    EXPECT_EQ(kept.unitFlg, 1);
}

TEST_F(DimSettingsFiles, DeformSwitchesBySy) {
    int32_t move = 9;
    EXPECT_EQ(DimGetDeformSettings(0, &move), 0);
    EXPECT_EQ(move, 1);
    // The first argument of the getter picks the key: 1 reads SyDeform (5) and 0 reads Deform (2).
    // The move switch comes from the other section and is 0 in both cases.
    WriteFile(SystemData("Deform.ini"), "[MechineMove]\r\nDeform=2\r\nSyDeform=5\r\n[SetDeformMove]\r\nDeform=0\r\n");
    EXPECT_EQ(DimGetDeformSettings(1, &move), 5);
    EXPECT_EQ(move, 0);
    move = 9;
    EXPECT_EQ(DimGetDeformSettings(0, &move), 2);
    EXPECT_EQ(move, 0);
}

TEST_F(DimSettingsFiles, FrameLineColourFallsBackOnTheCallersColour) {
    // Only colour 5 is taken out of use, so the rows with colour 5 and colour 6 differ in whether
    // the table accepts the index.
    SetColourInUse(5, false);
    struct Case {
        const char* file;  // null: no file
        int16_t colour;
        uint8_t width;
    };
    const Case cases[] = {
        {nullptr, 3, 99},                              // default -1: keep
        {"DrawColorFlg=1\r\nDrawColor=5\r\n", 3, 99},  // colour 5 not in use
        {"DrawColorFlg=0\r\nDrawColor=6\r\n", 3, 99},  // the flag is off
        {"DrawColorFlg=1\r\nDrawColor=6\r\nDrawWidthFlg=1\r\nDrawLineWidth=4\r\n", 6, 4},
        {"DrawColorFlg=1\r\nDrawColor=300\r\n", 3, 99},  // no such colour
    };
    for (const Case& c : cases) {
        // The file is removed before each row, so the row without a file really has none and no
        // row inherits keys from the one before.
        std::filesystem::remove(SystemData("DimCharSet.ini"));
        if (c.file != nullptr) WriteFile(SystemData("DimCharSet.ini"), std::string("[SetBoxInfo]\r\n") + c.file);
        // Colour and width go in with the caller's values and are overwritten only by a valid
        // setting; 3 and 99 in the table therefore mean "kept".
        int16_t colour = 3;
        uint8_t width = 99;
        DimGetTextBoxSettings(drawing, &colour, &width);
        EXPECT_EQ(colour, c.colour) << (c.file ? c.file : "no file");
        EXPECT_EQ(width, c.width) << (c.file ? c.file : "no file");
    }
    // A COLORREF holds red in its lowest byte, hence 0x0000FF and not 0xFF0000.
    EXPECT_EQ(DimGetColorValue(1), 0x0000FFu);  // red as COLORREF
}

TEST_F(DimSettingsFiles, DialogPositionsRoundTripAndDefaultToTheWindow) {
    HWND window = CreateWindowExA(0, "STATIC", "", 0, 10, 20, 300, 200, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    POINT topLeft{}, bottomRight{};
    // Nothing is saved yet, so the corners come from the window: right is 10 + 300 = 310 and
    // bottom is 20 + 200 = 220. The result of the call is the bottom edge.
    EXPECT_EQ(DimLoadDialogPosition(window, "DIMDLG", &topLeft, &bottomRight), 220);
    EXPECT_EQ(topLeft.x, 10);
    EXPECT_EQ(topLeft.y, 20);
    EXPECT_EQ(bottomRight.x, 310);

    DimSaveDialogPosition(window, "DIMDLG", &topLeft, &bottomRight);
    const std::string file = ReadFile(SystemData("CMDDLGLO.INI"));
    EXPECT_NE(file.find("[DIMDLG]\r\nTOP_POSITION_X=10\r\nTOP_POSITION_Y=20\r\nBOT_POSITION_X=310\r\n"
                        "BOT_POSITION_Y=220\r\n"),
              std::string::npos)
        << file;
    // The window now ends at 5, so a bottom of 220 can only come from the saved section.
    MoveWindow(window, 0, 0, 5, 5, FALSE);
    EXPECT_EQ(DimLoadDialogPosition(window, "DIMDLG", &topLeft, &bottomRight), 220);
    EXPECT_EQ(topLeft.x, 10);
    EXPECT_EQ(bottomRight.x, 310);

    // The minus sign uses one of the nine characters, which leaves eight digits: -12345678.
    WritePrivateProfileStringA("DIMDLG", "BOT_POSITION_Y", "-12345678901", SystemData("CMDDLGLO.INI").c_str());
    EXPECT_EQ(DimLoadDialogPosition(window, "DIMDLG", &topLeft, &bottomRight), -12345678);  // first 9 characters
    DestroyWindow(window);
}

TEST_F(DimSettingsFiles, WithoutTheHomeFolderNothingIsWritten) {
    Settings().system.erase({"SYSTEM", "HOMEDIR"});
    // The buffer starts as "x" to show that a failed call empties it.
    char path[kDimSystemPathSize] = "x";
    EXPECT_FALSE(DimSystemDataPath("CMDDLGLO.INI", path, sizeof path));
    EXPECT_STREQ(path, "");
    // A folder name longer than the buffer makes the call fail; it is not shortened to a wrong
    // path.
    Settings().SetSystem("SYSTEM", "HOMEDIR", std::string(300, 'h'));
    EXPECT_FALSE(DimSystemDataPath("CMDDLGLO.INI", path, sizeof path));  // does not fit in 272
    HWND window = CreateWindowExA(0, "STATIC", "", 0, 1, 2, 3, 4, nullptr, nullptr, nullptr, nullptr);
    POINT topLeft{}, bottomRight{};
    // The save fills the two corners from the window even though it has no file to write to, which
    // is why x is 1 afterwards.
    DimSaveDialogPosition(window, "DIMDLG", &topLeft, &bottomRight);
    EXPECT_EQ(topLeft.x, 1);
    EXPECT_FALSE(std::filesystem::exists(SystemData("CMDDLGLO.INI")));
    DestroyWindow(window);
}

TEST_F(DimSettingsFiles, UnitNamesComeFromTheResourceLibraryInTheHostLanguage) {
    const struct {
        int32_t language;
        int32_t which;
        const char* name;
    } cases[] = {{1041, 0, "mm"}, {1041, 1, "cm"}, {1041, 2, "m"}, {1033, 2, "m"},
                 {1041, 3, ""},   {1041, -1, ""},  {2052, 0, ""}};  // 2052: the library has no such table
    for (const auto& c : cases) {
        host->Command().uiLanguage = c.language;
        char text[256];
        // Filling the buffer with 'x' proves that an unknown unit or language still yields a
        // terminated empty string.
        std::memset(text, 'x', sizeof text);
        DimGetUnitResourceString(c.which, text);
        EXPECT_STREQ(text, c.name) << c.language << " " << c.which;
    }
}

}  // namespace
