// Drawings of many elements for the korvan cases that run out of memory: inserts of one block of
// lines, and loose elements, each the same record repeated.
#pragma once

#include <functional>

#include "tests/jw/jww_fixture.h"

namespace drawings_of_many {

// `count` inserts of a block of `lines` lines 10 long, side by side.
inline jwtest::Bytes Inserts(int count, int lines) {
    jwtest::JwwFixture file;
    file.Count(DWORD(count));
    for (int i = 0; i < count; ++i) file.Insert(1, (i % 500) * 20.0, (i / 500) * 20.0);
    file.Count(1).Definition(1, "block", lines);
    for (int k = 0; k < lines; ++k) file.Line(0, k * 0.01, 10, k * 0.01);
    return file.Get();
}

// A drawing whose one insert opens definition `levels`, each definition k inserting k - 1 twice
// and definition 0 holding a line: 2^levels lines and 2^(levels + 1) - 1 groups.
inline jwtest::Bytes GroupsNested(int levels) {
    jwtest::JwwFixture file;
    file.Count(1).Insert(levels, 0, 0).Count(DWORD(levels + 1));
    file.Definition(0, "line", 1).Line(0, 0, 10, 0);
    for (int k = 1; k <= levels; ++k) file.Definition(k, "twice", 2).Insert(k - 1, 0, 0).Insert(k - 1, 0, 20);
    return file.Get();
}

// `count` loose elements, each the one `add` writes: after the first, every record is the same
// bytes, repeated (a fixture writes some hundred thousand records slowly).
inline jwtest::Bytes Loose(int count, const std::function<void(jwtest::JwwFixture&)>& add) {
    jwtest::JwwFixture file;
    file.Count(DWORD(count), true);
    add(file);  // the first names its class
    const size_t first = file.Get().size();
    add(file);
    jwtest::Bytes bytes = file.Get();
    const jwtest::Bytes again(bytes.begin() + long(first), bytes.end());
    for (int k = 2; k < count; ++k) bytes.insert(bytes.end(), again.begin(), again.end());
    bytes.insert(bytes.end(), 2, 0);  // no definitions
    return bytes;
}

}  // namespace drawings_of_many
