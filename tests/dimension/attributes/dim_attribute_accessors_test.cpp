// Accessors of single fields of the host's attribute set: the settings and colours written back
// whole, the fixed layer, text styles applied and read, the lengths by selector and unit names;
// nothing is written when the host has no set.
#include <cstring>

#include "dimension/attributes/dim_attribute_file.h"
#include "dimension/attributes/dim_attribute_settings.h"
#include "dimension/dim_test_support.h"
#include "host/host_messages.h"

namespace {

using namespace dim_set;

// Fixture with one usable text style at index 1.
class DimAccessors : public DimTest {
protected:
    DimAccessors() {
        HostTextStyleEntry style{};
        std::strcpy(style.name, "Notes");
        style.colour = 4;
        style.height = 3;
        style.widthFactor = 0.75;
        style.spacing = 0.5;
        std::strcpy(style.fontName, "Mincho");
        // These flags are later read as flag2 = 1 and flag1 = 0.
        style.flags = 0x4;
        // Index 0 is an empty entry, so the named style has index 1, and the indices 5 and 9 used
        // below do not exist.
        Settings().textStyles = {HostTextStyleEntry{}, style};
    }
};

TEST_F(DimAccessors, SettingsAreWrittenToTheSetAndTheFile) {
    Drawing().settings.scale = 2;
    // Changing the settings writes the whole set back, including lengths that were not touched. At
    // scale 2 the gap is read as 6 / 2 = 3 and must go out as 6 again.
    Set<double>(HostBlock228(), kExtensionGap, 6);
    DimSetAttributeSettings(0, 1, 3, 7, 1, 2.5, 2, 5);
    EXPECT_EQ(Get<uint16_t>(HostBlock102(), kZeroSuppression), 1);
    EXPECT_EQ(HostBlock102()[kPrecision], 3);
    EXPECT_EQ(HostBlock228()[kTerminatorType], 7);
    EXPECT_EQ(Get<uint16_t>(HostBlock144(), kTextStyle), 1);
    EXPECT_EQ(Get<double>(HostBlock144(), kTextHeight), 2.5);
    EXPECT_EQ(Get<double>(HostBlock228(), kExtensionGap), 6);  // lengths went out and back unchanged

    int32_t zero, precision, terminator, style, count, grouping, unit;
    double height;
    DimGetAttributeSettings(0, &zero, &precision, &terminator, &style, &height, &count, &grouping, &unit);
    EXPECT_EQ(precision, 3);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(grouping, 2);
    EXPECT_EQ(unit, 5);
    // Selector 2 has a unit of its own: 6 is stored for it while selector 0 still answers 5.
    DimSetAttributeSettings(2, 1, 3, 7, 1, 2.5, 2, 6);
    DimGetAttributeSettings(2, &zero, &precision, &terminator, &style, &height, &count, &grouping, &unit);
    EXPECT_EQ(unit, 6);  // the angle unit
    DimGetAttributeSettings(0, &zero, &precision, &terminator, &style, &height, &count, &grouping, &unit);
    EXPECT_EQ(unit, 5);
    double length = 0;
    DimGetSettingsLength(2, &length);
    EXPECT_EQ(length, 3);  // 6 on a drawing of scale 2
    DimGetSettingsLength(4, &length);
    EXPECT_EQ(length, 7);
    // Selector 5 answers -1 and does not leave the 7 of the call before in place.
    DimGetSettingsLength(5, &length);
    EXPECT_EQ(length, -1);
}

TEST_F(DimAccessors, ColoursAreOneBasedInTheSet) {
    // The caller's colours count from 0 and the host's from 1, so 4, 2 and 0 are stored as 5, 3
    // and 1, and one is taken off again on reading.
    DimSetAttributeColors(0, 4, 2, 0);
    EXPECT_EQ(Get<int16_t>(HostBlock144(), kTextColour), 5);
    EXPECT_EQ(Get<int16_t>(HostBlock144(), kLineColour), 3);
    EXPECT_EQ(Get<int16_t>(HostBlock144(), kFirstColour), 1);
    // The third variable starts at 9, because the expected 0 would otherwise prove nothing.
    int32_t text = 0, line = 0, first = 9;
    DimGetAttributeColors(0, &text, &line, &first);
    EXPECT_EQ(text, 4);
    EXPECT_EQ(line, 2);
    EXPECT_EQ(first, 0);
    DimSetAttributeColors(1, 7, 8, 9);
    DimGetAttributeColors(1, &text, &line, &first);
    EXPECT_EQ(text, 7);
    EXPECT_EQ(first, 9);
}

TEST_F(DimAccessors, FixedLayerRoundTrips) {
    DimSetFixedLayer(1, 1, 2, 5);
    // Group and layer share one code, group x 16 + layer: 2 x 16 + 5 = 37.
    EXPECT_EQ(Get<uint16_t>(HostBlock228(), kFixedLayer), 37);
    EXPECT_EQ(Get<uint16_t>(HostBlock228(), kFlagWord) & (kFlagFixedGroup | kFlagFixedLayer),
              kFlagFixedGroup | kFlagFixedLayer);
    int32_t groupFixed = 0, layerFixed = 0, group = 0, layer = 0;
    DimGetFixedLayer(&groupFixed, &layerFixed, &group, &layer);
    EXPECT_EQ(groupFixed, 1);
    EXPECT_EQ(layerFixed, 1);
    EXPECT_EQ(group, 2);
    EXPECT_EQ(layer, 5);
    DimSetFixedLayer(0, 1, 9, 3);  // only the layer: the code becomes the layer alone
    EXPECT_EQ(Get<uint16_t>(HostBlock228(), kFixedLayer), 3);
    DimSetFixedLayer(0, 0, 9, 9);  // neither: the code stays
    EXPECT_EQ(Get<uint16_t>(HostBlock228(), kFixedLayer), 3);
    // Clearing both flags is what releases the layer; the code 3 that stays behind has no flag to
    // put it in force.
    EXPECT_EQ(Get<uint16_t>(HostBlock228(), kFlagWord) & (kFlagFixedGroup | kFlagFixedLayer), 0);
}

TEST_F(DimAccessors, TextStylesAreReadAppliedAndMissingOnesRefused) {
    // The flags start as the opposite of what the style holds, so the read has to change both.
    int32_t value = 0, flag2 = 0, flag1 = 1;
    double height = 0;
    // The first argument chooses the action: 0 reads a style from the list, 1 applies one to the
    // attribute set, 2 reads the set itself.
    EXPECT_EQ(DimTextStyleSettings(0, 1, &value, &height, &flag2, &flag1), 1);
    EXPECT_EQ(value, 4);
    EXPECT_EQ(height, 3);
    EXPECT_EQ(flag2, 1);
    EXPECT_EQ(flag1, 0);
    EXPECT_EQ(DimTextStyleSettings(0, 5, &value, &height, &flag2, &flag1), 0);

    // Height 7 and colour 2 differ from the style's 3 and 4, which shows that applying the style
    // leaves these two alone.
    Set<double>(HostBlock144(), kTextHeight, 7);
    Set<int16_t>(HostBlock144(), kTextColour, 2);
    flag2 = 0;
    flag1 = 1;
    EXPECT_EQ(DimTextStyleSettings(1, 1, &value, &height, &flag2, &flag1), 1);
    EXPECT_STREQ(reinterpret_cast<const char*>(HostBlock144() + kTextFont), "Mincho");
    EXPECT_EQ(Get<uint16_t>(HostBlock144(), kTextStyle), 1);
    EXPECT_EQ(Get<double>(HostBlock144(), kTextWidthFactor), 0.75);
    EXPECT_EQ(Get<double>(HostBlock144(), kTextSpacing), 0.5);
    EXPECT_EQ(Get<uint16_t>(HostBlock144(), kTextFlags) & 0x6, 0x2);
    EXPECT_EQ(Get<double>(HostBlock144(), kTextHeight), 7);  // height and colour stay
    EXPECT_EQ(DimTextStyleSettings(2, 0, &value, &height, &flag2, &flag1), 1);
    // The colour comes back as stored, 2, without the step of one that DimGetAttributeColors takes
    // off.
    EXPECT_EQ(value, 2);
    EXPECT_EQ(height, 7);
    EXPECT_EQ(flag1, 1);
    EXPECT_EQ(DimTextStyleSettings(1, 9, &value, &height, &flag2, &flag1), 0);

    char name[32] = "x";
    DimGetTextStyleName(1, name);
    EXPECT_STREQ(name, "Notes");
    // A missing index empties the name; the "Notes" from the call before must not remain.
    DimGetTextStyleName(9, name);
    EXPECT_STREQ(name, "");
}

TEST_F(DimAccessors, WithoutAPositiveScaleTheHostKeepsItsSet) {
    Set<int16_t>(HostBlock144(), kTextColour, 3);
    int32_t text = 0, line = 0, first = 0;
    // This read has to come before the scale is set to 0: it fills the set that the last read
    // below falls back on. The stored 3 gives 2.
    DimGetAttributeColors(0, &text, &line, &first);  // read while there is a drawing
    EXPECT_EQ(text, 2);
    Drawing().settings.scale = 0;
    // Cleared here, so that the trace holds nothing but messages sent by the call below.
    host.Trace().Clear();
    DimSetAttributeColors(0, 8, 8, 8);
    // With scale 0 no write message goes out at all, and the colour in the host stays 3 instead of
    // becoming 9.
    EXPECT_TRUE(host.Trace().Of(kMsgWriteDimensionAttributes1849).empty());
    EXPECT_EQ(Get<int16_t>(HostBlock144(), kTextColour), 3);
    DimGetAttributeColors(0, &text, &line, &first);  // the set read last
    EXPECT_EQ(text, 2);
}

TEST_F(DimAccessors, UnitNames) {
    const char* names[] = {"mm", "cm", "m", "km", "Inch", "feet", "yard", "mile"};
    // The longest name has four letters, so eight bytes leave room for it and its terminator.
    char name[8];
    for (int32_t unit = 0; unit < 8; ++unit) {
        DimGetUnitName(unit, name);
        EXPECT_STREQ(name, names[unit]);
    }
    DimGetUnitName(8, name);
    EXPECT_STREQ(name, "mile");
}

}  // namespace
