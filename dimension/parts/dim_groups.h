// Dimension groups as wholes: the texts of a group, deleting all its parts, dissolving it. The
// group of an element is the element itself when it is a group, else the group that owns it.
#pragma once

#include <cstddef>
#include <cstdint>

// The group of the element (0 when none); composites have none.
uint64_t DimGroupOfElement(uint64_t element);
// Concatenates the group's value texts (texts of kinds other than 101 to 105) in member order
// into `text` of `capacity` bytes; a text that no longer fits whole is left out. Answers how
// many were taken; 0 when the group's sub-type word is 0 or there is no group.
int32_t DimCollectGroupTexts(uint64_t element, char* text, size_t capacity);
// Takes every member off the screen and deletes it; 1, or 0 for a composite, no group or no
// members.
int32_t DimDeleteDimensionGroup(uint64_t element);
int32_t DimDissolveDimensionGroup(uint64_t element);
// The number of the group's members that are texts of kinds outside 101 to 105.
int32_t DimCountGroupTexts(uint64_t group);
