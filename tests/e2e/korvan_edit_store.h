// Saved stores for the tests of korvan's editing verbs: scratch paths of the test's own, a store
// saved from what a test adds to a fresh drawing, and the records of a saved store's current
// drawing, in drawing order and by type.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "file_bytes.h"
#include "host/host_entity_record.h"
#include "hostsim/sim_entities.h"
#include "hostsim/sim_host.h"
#include "hostsim/store_json.h"
#include "hostsim/test_host.h"
#include "scratch_files.h"

namespace korvan_edit_store {

// A scratch file under the temporary folder, named after the verb, the process and name, removed
// at the end of the test's suite.
inline std::string TempPath(const std::string& verb, const std::string& name) {
    return scratch_files::Path(verb, name);
}

using file_bytes::ReadFile;

// A saved store whose one drawing holds what `make` adds.
template <typename Make>
std::string SavedStore(const std::string& verb, const std::string& name, Make make) {
    hostsim::TestHost host;
    host->Drawings().Create(verb);
    make();
    const std::string path = TempPath(verb, name);
    std::ofstream(path, std::ios::binary) << hostsim::StoreJsonText(host.Host());
    return path;
}

// The records of the current drawing of a saved store.
struct Loaded {
    hostsim::SimHost host;
    std::vector<const uint8_t*> records;  // drawing order
    std::vector<const uint8_t*> lines, arcs, splines;
    explicit Loaded(const std::string& path) {
        std::string error;
        EXPECT_TRUE(hostsim::LoadStoreJsonText(host, ReadFile(path), error)) << error;
        auto& entities = host.Entities();
        for (uint64_t handle : entities.Handles(host.Drawings().Current())) {
            if (!entities.Find(handle)->complete) {
                continue;
            }
            const uint8_t* record = entities.Record(handle);
            records.push_back(record);
            const uint16_t type = host_record::Type(record);
            (type == host_record::kLine ? lines : type == host_record::kArc ? arcs : splines).push_back(record);
        }
    }
};

}  // namespace korvan_edit_store
