// The whole drawing store of a substitute host as JSON, and back: every drawing with its
// settings, layer tables, further blocks, style tables and entities (header, attributes and body
// of each record by name, the host's copies of texts, spline arrays and image strings, numbered
// attributes, extension blocks, end symbols, group members and fill-region loops), and the named
// extended attributes. Saving a store that was loaded gives the same JSON text, byte for byte.
// The format is described in hostsim/README.md.
#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "hostsim/sim_host.h"

namespace hostsim {

// Version written into "version"; a store of another version is refused on loading.
constexpr int kStoreJsonVersion = 1;

// The store's text, one-space indentation and a line feed at the end, as the JSON library writes
// the store's tree (dump(1)): handed to `out` a piece at a time as it is made, so that the store is
// never whole in memory, as a tree or as a text, while it is written.
void WriteStoreJson(SimHost& host, const std::function<void(std::string_view)>& out);
// The whole text, and its tree (to look into a store).
std::string StoreJsonText(SimHost& host);
nlohmann::ordered_json SaveStoreJson(SimHost& host);

// Adds every drawing of the JSON store to the host (which should hold none); the last current
// drawing becomes current. False with a one-line reason when the JSON is no store of this
// version or a value does not fit its field.
bool LoadStoreJson(SimHost& host, const nlohmann::ordered_json& store, std::string& error);
// The same from the store's text, read an entity at a time and never whole as a tree
// (store_json_parts.h): the reasons are those of its tree, and a text that is no JSON names the
// line and column where it broke.
bool LoadStoreJsonText(SimHost& host, const std::string& text, std::string& error);
// The same from a file, read a piece at a time, so that the text is never whole in memory either.
// A file that cannot be read (none, a folder, a pipe, a read that fails) is false with no reason.
bool LoadStoreJsonFile(SimHost& host, const std::string& path, std::string& error);

}  // namespace hostsim
