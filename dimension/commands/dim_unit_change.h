// Changing the length unit and scale in which a standing dimension shows its values: every value
// text of the group is formatted again and its records follow; texts named in the exclusion list
// are left alone.
#pragma once

#include <cstdint>

inline constexpr int32_t kDimExclusionCapacity = 200;

// Rewrites the value texts of the element's dimension group (the element is the group or one of
// its parts) in the group's unit and scale, or in the change settings' unit and the caller's
// scale as they say. 0 for a group without a group record and for a part without a group. Every
// text is checked before any is rewritten: a text without a value record that measures nothing
// (0 or less) answers 0 with nothing changed. 1 when the texts and the group record were
// rewritten.
int32_t DimChangeUnitAndScale(uint64_t element, double scale);
// reset not 0 empties the list; otherwise the text is added (the list keeps kDimExclusionCapacity
// texts; further ones are not kept).
void DimExcludeFromChange(uint64_t text, int32_t reset);
// Stores and answers the group change mode: with it, a change started on the group itself takes
// the change settings' unit and the caller's scale.
int32_t DimSetGroupChangeMode(int32_t flag);
