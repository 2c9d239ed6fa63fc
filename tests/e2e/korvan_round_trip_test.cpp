// Every real drawing goes through korvan both ways without loss, with the rules a user sets to
// keep auxiliary lines and points ("OUTPUTSUBLINE"): `korvan convert` writes every element of
// the drawing (counted by kind by our own reader and by a small walk of the file's bytes that
// knows only the record layout), with the element count in the short form; the converted file
// imports as a store equal to the first import, entity by entity and group by group; and its
// conversion gives the same file again, block time stamps aside.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "file_bytes.h"
#include "korvan_program.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;
using Bytes = std::vector<uint8_t>;

Bytes ReadBytes(const fs::path& path) { return file_bytes::ReadFile<Bytes>(path); }

// ---- The element section as the bytes lay it out ----------------------------------------------

// What a walk of the element section finds: element records by class name, counted as they are
// placed (a block's members once for every insert that places it), whether the main list's count
// is a WORD, and where the definitions' time stamps lie.
struct Section {
    std::string error;
    bool shortCount = false;
    std::map<std::string, int> placed;
    std::vector<size_t> timeStamps;
};

class SectionWalk {
public:
    explicit SectionWalk(const Bytes& bytes) : b(bytes) {}

    Section Walk() {
        // The section opens with the main list's count and the first class tag, a new class
        // "CData...": 0xFFFF, schema, name length.
        const char* name = "CData";
        const auto at = std::search(b.begin(), b.end(), name, name + 5);
        if (at == b.end() || at - b.begin() < 12) return Fail("no class tag");
        const size_t tag = size_t(at - b.begin()) - 6;
        const bool longCount = Word(tag - 6) == 0xFFFF;
        pos = tag - (longCount ? 6 : 2);
        section.shortCount = !longCount;
        std::map<std::string, int> top;
        std::vector<long> inserts;
        ReadList(top, inserts);
        const uint32_t definitions = Count();
        for (uint32_t i = 0; i < definitions && section.error.empty(); ++i) ReadDefinition();
        if (!section.error.empty()) return section;
        section.placed = top;
        for (long number : inserts) Place(number, 0);
        return section;
    }

private:
    struct Definition {
        std::map<std::string, int> members;
        std::vector<long> inserts;
    };

    Section Fail(const std::string& why) {
        if (section.error.empty()) section.error = why + " at byte " + std::to_string(pos);
        pos = b.size();
        return section;
    }
    bool Has(size_t n) { return section.error.empty() && pos + n <= b.size(); }
    uint32_t Word(size_t at) const { return at + 2 <= b.size() ? uint32_t(b[at] | b[at + 1] << 8) : 0; }
    uint32_t Take(size_t n) {
        if (!Has(n)) {
            Fail("the file ends");
            return 0;
        }
        uint32_t value = 0;
        for (size_t i = 0; i < n && i < 4; ++i) value |= uint32_t(b[pos + i]) << (8 * i);
        pos += n;
        return value;
    }
    uint32_t Count() {
        const uint32_t word = Take(2);
        return word == 0xFFFF ? Take(4) : word;
    }
    void SkipString() {
        uint32_t n = Take(1);
        bool wide = false;
        if (n == 0xFF) {
            n = Take(2);
            if (n == 0xFFFE) {  // UTF-16: the length follows again
                wide = true;
                n = Take(1);
                if (n == 0xFF) n = Take(2);
            }
            if (n == 0xFFFF) n = Take(4);
        }
        Take(wide ? 2 * size_t(n) : n);
    }
    // The class of the next object: a new class (0xFFFF, schema, name) or one met before
    // (0x8000 | its index, or 0x7FFF and a DWORD with the top bit); each class and each object
    // takes the next index.
    std::string ClassTag() {
        const uint32_t tag = Take(2);
        uint32_t index = 0;
        if (tag == 0xFFFF) {
            Take(2);
            const uint32_t length = Take(2);
            if (!Has(length)) return Fail("class name"), std::string();
            classes[next++] = std::string(b.begin() + long(pos), b.begin() + long(pos + length));
            pos += length;
            index = next - 1;
        } else if (tag == 0x7FFF) {
            const uint32_t big = Take(4);
            if (!(big & 0x80000000u)) return Fail("object reference"), std::string();
            index = big & 0x7FFFFFFFu;
        } else if (tag & 0x8000) {
            index = tag & 0x7FFF;
        } else {
            return Fail("object reference"), std::string();
        }
        ++next;
        const auto found = classes.find(index);
        if (found == classes.end()) return Fail("class index " + std::to_string(index)), std::string();
        return found->second;
    }
    // One record of a list: its class counted, an insert's number kept.
    void ReadElement(std::map<std::string, int>& counts, std::vector<long>& inserts) {
        const std::string name = ClassTag();
        if (!section.error.empty()) return;
        Take(4);                          // group
        const uint32_t style = Take(1);   // pen style
        const uint32_t colour = Take(2);  // pen colour
        Take(8);                          // width, layer, layer group, flags
        if (name == "CDataSen") {
            Take(32);
        } else if (name == "CDataEnko") {
            Take(60);
        } else if (name == "CDataTen") {
            Take(20 + (style == 100 ? 20 : 0));
        } else if (name == "CDataMoji") {
            Take(68);
            SkipString();
            SkipString();
        } else if (name == "CDataSolid") {
            Take(64 + (colour == 10 ? 4 : 0));
        } else if (name == "CDataBlock") {
            Take(40);
            inserts.push_back(long(Take(4)));
        } else {
            Fail("a record of class " + name + " that this walk does not know");
            return;
        }
        ++counts[name];
    }
    void ReadList(std::map<std::string, int>& counts, std::vector<long>& inserts) {
        const uint32_t n = Count();
        for (uint32_t i = 0; i < n && section.error.empty(); ++i) ReadElement(counts, inserts);
    }
    void ReadDefinition() {
        if (ClassTag() != "CDataList") return void(Fail("a definition that is not CDataList"));
        Take(15);
        const long number = long(Take(4));
        Take(4);
        section.timeStamps.push_back(pos);
        Take(4);
        SkipString();
        Definition& d = definitions[number];
        d = Definition{};
        ReadList(d.members, d.inserts);
    }
    void Place(long number, int depth) {
        const auto found = definitions.find(number);
        if (found == definitions.end() || depth > 100) return void(Fail("insert of block " + std::to_string(number)));
        for (const auto& [name, n] : found->second.members) section.placed[name] += n;
        for (long inner : found->second.inserts) Place(inner, depth + 1);
    }

    const Bytes& b;
    size_t pos = 0;
    uint32_t next = 1;
    std::map<uint32_t, std::string> classes;
    std::map<long, Definition> definitions;
    Section section;
};

// ---- The store as a comparison sees it ------------------------------------------------------

// An entity: everything but its doubles must be equal, its doubles near. A group carries its
// name, attributes and members (each described whole, nested groups with their members), so
// that blocks are compared as definitions and not only as the entities they place.
struct Entity {
    std::string key;
    std::vector<double> values;
    std::string sortKey;
};

class StoreView {
public:
    StoreView(const Json& store, const std::string& title) : drawing(DrawingTitled(store, title)) {
        for (const Json& e : drawing["entities"]) byIndex[e["index"].get<int>()] = &e;
        for (const Json& a : store["attributes"]) {
            if (!a["owner"].contains("entity")) continue;
            Json copy = a;
            copy.erase("owner");
            attributes[a["owner"]["entity"].get<int>()].push_back(copy.dump());
        }
    }
    static const Json& DrawingTitled(const Json& store, const std::string& title) {
        for (const Json& d : store["drawings"]) {
            if (d["title"] == title) return d;
        }
        static const Json none = {{"entities", Json::array()}};
        ADD_FAILURE() << "no drawing " << title;
        return none;
    }
    std::vector<Entity> Entities() const {
        std::vector<Entity> all;
        for (const auto& [index, e] : byIndex) all.push_back(Describe(*e, 0));
        std::sort(all.begin(), all.end(), [](const Entity& a, const Entity& b) { return a.sortKey < b.sortKey; });
        return all;
    }
    const Json& drawing;

private:
    static void Flatten(const Json& j, const std::string& path, Entity& out) {
        if (j.is_object()) {
            for (const auto& [k, v] : j.items()) Flatten(v, path + "/" + k, out);
        } else if (j.is_array()) {
            for (size_t i = 0; i < j.size(); ++i) Flatten(j[i], path + "/" + std::to_string(i), out);
        } else if (j.is_number_float()) {
            out.key += path + " ";
            out.values.push_back(j.get<double>());
        } else {
            out.key += path + "=" + j.dump() + " ";
        }
    }
    // Each entity described once: a member is described again in every group that holds it, and
    // in the groups that hold those.
    Entity Describe(const Json& e, int depth) const {
        const int index = e["index"].get<int>();
        const auto done = described.find(index);
        if (done != described.end()) return done->second;
        return described[index] = DescribeOnce(e, depth);
    }
    Entity DescribeOnce(const Json& e, int depth) const {
        Json copy = e;
        copy.erase("index");
        // A colour as it looks: two indexes of one value are one JW pen, which comes back as the
        // first index of that value.
        for (const char* attributes : {"attributes", "textAttributes"}) {
            if (copy.contains(attributes)) copy[attributes]["colour"] = ColourValue(copy[attributes]["colour"]);
        }
        if (copy["type"] == "ellipse") {
            // A full ellipse is the same figure with its axis end on either side of the centre:
            // the axis is taken from the centre, pointing to positive x (or up).
            Json& body = copy["body"];
            double x = body["axisEnd"][0].get<double>() - body["centre"][0].get<double>();
            double y = body["axisEnd"][1].get<double>() - body["centre"][1].get<double>();
            if (x < 0 || (x == 0 && y < 0)) x = -x, y = -y;
            body["axisEnd"] = {x, y};
        }
        std::vector<Entity> members;
        if (copy.contains("group")) {
            for (const Json& m : copy["group"]["members"]) {
                const auto found = byIndex.find(m.get<int>());
                if (found != byIndex.end() && depth < 100) members.push_back(Describe(*found->second, depth + 1));
            }
            copy["group"].erase("members");
        }
        Entity out;
        Flatten(copy, "", out);
        const auto owned = attributes.find(e["index"].get<int>());
        if (owned != attributes.end()) {
            std::vector<std::string> sorted = owned->second;
            std::sort(sorted.begin(), sorted.end());
            for (const std::string& a : sorted) out.key += "attribute " + a + " ";
        }
        std::sort(members.begin(), members.end(),
                  [](const Entity& a, const Entity& b) { return a.sortKey < b.sortKey; });
        for (const Entity& m : members) {
            out.key += "member [" + m.key + "] ";
            out.values.insert(out.values.end(), m.values.begin(), m.values.end());
        }
        out.sortKey = out.key;
        for (double v : out.values) {
            char digits[32];
            std::snprintf(digits, sizeof digits, " %.8g", std::fabs(v) < 1e-9 ? 0.0 : v);
            out.sortKey += digits;
        }
        return out;
    }

    std::string ColourValue(const Json& index) const {
        const Json& colours = drawing["styles"]["colours"];
        const int i = index.get<int>();
        if (i < 0 || size_t(i) >= colours.size() || !colours[size_t(i)]["inUse"].get<bool>()) {
            return "index " + std::to_string(i);
        }
        return "value " + colours[size_t(i)]["colour"].dump();
    }

    std::map<int, const Json*> byIndex;
    mutable std::map<int, Entity> described;
    std::map<int, std::vector<std::string>> attributes;
};

bool Near(double a, double b) { return std::fabs(a - b) <= 1e-9 * std::max({1.0, std::fabs(a), std::fabs(b)}); }

void ExpectSameStores(const Json& first, const Json& second, const std::string& title) {
    const StoreView was(first, title), is(second, title);
    for (const char* part : {"settings", "layers", "layerSettings"}) {
        Json a = was.drawing[part], b = is.drawing[part];
        if (std::string(part) == "settings") {
            for (const char* own : {"drawingName", "created", "changed"}) a.erase(own), b.erase(own);
        }
        EXPECT_EQ(b, a) << "the drawing's " << part;
    }
    for (const char* table : {"lineTypes", "widths"}) {
        EXPECT_EQ(is.drawing["styles"][table], was.drawing["styles"][table]) << "the drawing's " << table;
    }
    const std::vector<Entity> before = was.Entities(), after = is.Entities();
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < before.size(); ++i) {
        ASSERT_EQ(after[i].key, before[i].key) << i;
        ASSERT_EQ(after[i].values.size(), before[i].values.size()) << before[i].key;
        for (size_t j = 0; j < before[i].values.size(); ++j) {
            EXPECT_TRUE(Near(after[i].values[j], before[i].values[j]))
                << before[i].key << " value " << j << ": " << before[i].values[j] << " became " << after[i].values[j];
        }
    }
}

// ---- korvan both ways --------------------------------------------------------------------

// Every drawing in the samples folder and in its blocks folder, in name order.
std::vector<fs::path> Samples() {
    std::vector<fs::path> all;
    for (const char* folder : {"jww", "jww/blocks"}) {
        const fs::path dir = fs::path(XANDREL_SAMPLES_DIR) / folder;
        if (!fs::is_directory(dir)) continue;
        for (const auto& entry : fs::directory_iterator(dir)) {
            if (entry.is_regular_file() && entry.path().extension() == ".jww") all.push_back(entry.path());
        }
    }
    std::sort(all.begin(), all.end());
    return all;
}

// The report of one file's import after its first line (the path): drawing, paper, entities by
// type, layers, groups, errors.
std::string Summary(const std::string& output, const std::string& path) {
    const size_t start = output.find(path + ":\n");
    if (start == std::string::npos) return "no report for " + path + "\n" + output;
    const size_t body = output.find('\n', start) + 1;
    const size_t written = output.find(": written, ", body);
    const size_t end = written == std::string::npos ? output.size() : output.rfind('\n', written) + 1;
    return output.substr(body, end - body);
}

// The bytes with the definitions' time stamps cleared.
Bytes WithoutTimeStamps(Bytes bytes, const Section& section) {
    for (size_t at : section.timeStamps) std::fill_n(bytes.begin() + long(at), 4, 0);
    return bytes;
}

// The samples' stems as case names: letters and digits, the rest an underscore.
std::string CaseName(const testing::TestParamInfo<fs::path>& info) {
    std::string name = info.param.parent_path().filename() == "blocks" ? "blocks_" : "";
    for (const char c : info.param.stem().string()) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
}

// A folder of the test's own with the rules that keep auxiliary lines and points.
class RoundTripFolder : public testing::Test {
protected:
    void SetUp() override {
        folder = fs::temp_directory_path() / ("korvan-round-trip-" + std::to_string(getpid()));
        for (const char* trip : {"1", "2"}) fs::create_directories(folder / trip);
        rules = (folder / "rules.ini").string();
        std::ofstream(rules, std::ios::binary) << "[JWCADOUT]\r\nOUTPUTSUBLINE=1\r\n";
    }
    void TearDown() override { fs::remove_all(folder); }

    // korvan's arguments to convert the drawings (paths apart by spaces) into the folder with the
    // rules, saving their store where one is named.
    // Appended: GCC 12 falsely reports "..." + a temporary as an overlapping copy (-Wrestrict).
    std::string Convert(const std::string& drawings, const fs::path& into, const std::string& store = "") const {
        std::string arguments = std::string("convert ").append(drawings).append(" ").append(into.string());
        arguments.append(" --rules ").append(rules);
        return store.empty() ? arguments : arguments.append(" --save ").append(store);
    }

    fs::path folder;
    std::string rules;
};

// Each drawing a case of its own, so that the drawings spread over the test program's shards.
class KorvanRoundTrip : public RoundTripFolder, public testing::WithParamInterface<fs::path> {};

using KorvanRoundTripBatch = RoundTripFolder;

TEST(KorvanRoundTripSamples, EveryRealDrawingIsACase) {
    EXPECT_GE(Samples().size(), 14u) << "the real drawings are expected in " << XANDREL_SAMPLES_DIR;
}

// Every real drawing converted in one korvan run is written as its conversion on its own writes
// it, block time stamps aside: nothing one drawing leaves in the host or the plug-in reaches the
// drawings after it. The drawings' own conversions run beside the batch, four at a time, each
// into a folder of its own with its report in a file there.
TEST_F(KorvanRoundTripBatch, EveryDrawingOfOneBatchIsWrittenAsItsOwnConversion) {
    const std::vector<fs::path> samples = Samples();
    std::vector<std::string> words = {"convert"};
    for (const fs::path& sample : samples) words.push_back(sample.string());
    words.insert(words.end(), {(folder / "1").string(), "--rules", rules});
    const fs::path batchReport = folder / "batch.txt", batchErrors = folder / "batch errors.txt";
    std::vector<pid_t> running = {korvan_program::Spawn(words, batchReport.c_str(), batchErrors.c_str())};
    std::vector<fs::path> alone;
    for (size_t i = 0; i < samples.size(); ++i) {
        alone.push_back(folder / "2" / std::to_string(i));
        fs::create_directories(alone.back());
    }
    // Each run's exit status (-1 for one that did not end by itself), the batch's first; a run is
    // waited for once four are running.
    std::vector<int> statuses;
    auto waitForNext = [&] {
        int status = 0;
        const pid_t run = running[statuses.size()];
        const bool ended = run != 0 && waitpid(run, &status, 0) == run && WIFEXITED(status);
        statuses.push_back(ended ? WEXITSTATUS(status) : -1);
    };
    for (size_t i = 0; i < samples.size(); ++i) {
        if (running.size() - statuses.size() >= 4) waitForNext();
        const std::string report = (alone[i] / "report.txt").string();
        running.push_back(korvan_program::Spawn({"convert", samples[i].string(), alone[i].string(), "--rules", rules},
                                                report.c_str(), (alone[i] / "errors.txt").c_str()));
    }
    while (statuses.size() < running.size()) waitForNext();
    const std::string batch = file_bytes::ReadFile(batchReport);
    ASSERT_EQ(statuses[0], 0) << batch << file_bytes::ReadFile(batchErrors);
    for (size_t i = 0; i < samples.size(); ++i) {
        const fs::path& sample = samples[i];
        SCOPED_TRACE(sample.string());
        const std::string output = file_bytes::ReadFile(alone[i] / "report.txt");
        ASSERT_EQ(statuses[i + 1], 0) << output << file_bytes::ReadFile(alone[i] / "errors.txt");
        EXPECT_EQ(Summary(batch, sample.string()), Summary(output, sample.string()));
        const Bytes inBatch = ReadBytes(folder / "1" / sample.filename()),
                    onItsOwn = ReadBytes(alone[i] / sample.filename());
        const Section a = SectionWalk(inBatch).Walk(), b = SectionWalk(onItsOwn).Walk();
        ASSERT_EQ(a.error, "");
        ASSERT_EQ(a.timeStamps, b.timeStamps);
        const Bytes x = WithoutTimeStamps(inBatch, a), y = WithoutTimeStamps(onItsOwn, b);
        const auto differ = std::mismatch(x.begin(), x.end(), y.begin(), y.end());
        EXPECT_TRUE(x == y) << "the batch's file differs from the drawing's own conversion from byte "
                            << (differ.first - x.begin());
    }
}

TEST_P(KorvanRoundTrip, EveryDrawingGoesBothWaysWithoutLossAndConvertsAgainToTheSameFile) {
    const fs::path& sample = GetParam();
    // Each trip converts the drawing into a folder of its own under the same file name, so that
    // the drawing keeps its name.
    const std::string first = (folder / "1" / sample.filename()).string();
    const std::string second = (folder / "2" / sample.filename()).string();
    const std::string firstStore = (folder / "1.json").string(), secondStore = (folder / "2.json").string();
    const auto [once, onceStatus] = korvan_program::Run(Convert(sample.string(), folder / "1", firstStore));
    ASSERT_EQ(onceStatus, 0) << once;
    const auto [twice, twiceStatus] = korvan_program::Run(Convert(first, folder / "2", secondStore));
    ASSERT_EQ(twiceStatus, 0) << twice;
    const Json firstImport = Json::parse(file_bytes::ReadFile(firstStore)),
               secondImport = Json::parse(file_bytes::ReadFile(secondStore));

    // Every element of the drawing is written: by our own reader, the converted file reads as the
    // drawing did; by the bytes, as many elements of each kind are placed.
    EXPECT_EQ(Summary(twice, first), Summary(once, sample.string()));
    EXPECT_NE(Summary(once, sample.string()).find("  errors: 0\n"), std::string::npos) << once;
    const Section original = SectionWalk(ReadBytes(sample)).Walk();
    const Bytes firstBytes = ReadBytes(first), secondBytes = ReadBytes(second);
    const Section written = SectionWalk(firstBytes).Walk();
    ASSERT_EQ(original.error, "");
    ASSERT_EQ(written.error, "");
    EXPECT_FALSE(original.placed.empty());
    EXPECT_EQ(written.placed, original.placed);
    EXPECT_TRUE(written.shortCount) << "the element count is a WORD below 0xFFFF";

    // The converted file imports as the drawing did, and converts to the same file again.
    ExpectSameStores(firstImport, secondImport, sample.stem().string());
    const Section again = SectionWalk(secondBytes).Walk();
    EXPECT_EQ(again.timeStamps, written.timeStamps);
    const Bytes a = WithoutTimeStamps(firstBytes, written), b = WithoutTimeStamps(secondBytes, again);
    const auto differ = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
    EXPECT_TRUE(a == b) << "the second conversion differs from the first from byte " << (differ.first - a.begin());
}

INSTANTIATE_TEST_SUITE_P(Samples, KorvanRoundTrip, testing::ValuesIn(Samples()), CaseName);

}  // namespace
