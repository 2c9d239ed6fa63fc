// The whole drawing store of a substitute host as JSON, and back: every drawing with its
// settings, layer tables, further blocks, style tables and entities (header, attributes and body
// of each record by name, the host's copies of texts, spline arrays and image strings, numbered
// attributes, extension blocks, end symbols, group members and fill-region loops), and the named
// extended attributes. Saving a store that was loaded gives the same JSON text, byte for byte.
// The format is described in hostsim/README.md.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "hostsim/sim_host.h"

namespace hostsim {

// Version written into "version"; a store of another version is refused on loading.
constexpr int kStoreJsonVersion = 1;

nlohmann::ordered_json SaveStoreJson(SimHost& host);
// The text written to a file: one-space indentation, a line feed at the end.
std::string StoreJsonText(SimHost& host);

// Adds every drawing of the JSON store to the host (which should hold none); the last current
// drawing becomes current. False with a one-line reason when the JSON is no store of this
// version or a value does not fit its field.
bool LoadStoreJson(SimHost& host, const nlohmann::ordered_json& store, std::string& error);
bool LoadStoreJsonText(SimHost& host, const std::string& text, std::string& error);

}  // namespace hostsim
