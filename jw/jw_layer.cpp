// The layer table: its group and layer records with their checked accessors, loading from the
// header and writing into the host drawing, and the uniqueness pass over the host's names.
#include "jw/jw_layer.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <utility>

#include "geometry/geo_text.h"
#include "host/host_drawing_blocks.h"
#include "host/host_frames.h"
#include "host/host_record_limits.h"
#include "jw/custom_archive.h"
#include "jw/jw_header.h"
#include "jw/jw_run_link.h"

namespace {

constexpr int kNameLimit = 255;  // longest name kept, in bytes
constexpr int kHostNameSize = 257;

void ReportBadIndex() { JwReportError(ConversionErrorCode::BadLayer); }

// A usable group scale: 0 or a value that is not finite gives 1.0.
double UsableScale(double scale) { return scale == 0 || !std::isfinite(scale) ? 1.0 : scale; }

CString CutName(const CString& name) { return name.GetLength() > kNameLimit ? name.Left(kNameLimit) : name; }

// Copies a name into a host name field of kHostNameSize bytes, terminated.
void CopyHostName(char* field, const CString& name) {
    const int length = name.GetLength() < kHostNameSize - 1 ? name.GetLength() : kHostNameSize - 1;
    std::memcpy(field, static_cast<LPCSTR>(name), size_t(length));
    field[length] = 0;
}

// A layer name into its host name field, cut before a broken lead byte. Most layers of a drawing
// have no name: theirs is only the terminating zero, without a copy of the empty text.
void CopyLayerName(char* field, const CString& name) {
    if (name.IsEmpty()) {
        field[0] = 0;
        return;
    }
    CString kept = name;
    CJwLayer::TrimBrokenLeadByte(kept);
    CopyHostName(field, kept);
}

CString HostName(const char* field) { return CString(field, int(strnlen(field, kHostNameSize - 1))); }

std::string KeyOf(const CString& name) { return std::string(static_cast<LPCSTR>(name), size_t(name.GetLength())); }

// The layer table block of the thread's imports, read from the host and filled there each time. It
// is 275 KB: a new one for every import would be new memory, whose first writes cost more than
// the whole copy.
HostLayerSettingsBlock& ImportLayerBlock() {
    thread_local const auto block = std::make_unique_for_overwrite<HostLayerSettingsBlock>();
    return *block;
}

// The state bits a JW group state g and layer state s give a layer: -1 leaves both as they are,
// else bit 0 is the shown bit and bit 1 the second one. The host keeps no state of a group: a
// hidden group hides its layers, and an editable one among them keeps its second bit, so that the
// export gives the group back hidden with its layers' own states (written hidden one by one, they
// showed nothing when the group was shown again).
int StateBits(int g, int s) {
    if (g == 0) return s == 2 || s == 3 ? 2 : 0;
    if (g == 1) return s == 0 ? 0 : 1;
    if (g != 2 && g != 3) return -1;
    if (s == 0 || s == 1) return s;
    return s == 2 || s == 3 ? 3 : -1;
}

}  // namespace

// ---- CJwLayerBlock ----

int CJwLayerBlock::SetWriteGroup(int group) {
    if (!IsGroup(group)) {
        ReportBadIndex();
        return 0;
    }
    m_writeGroup = group;
    return 1;
}

int CJwLayerBlock::GetState(int group) const {
    if (!IsGroup(group)) {
        ReportBadIndex();
        return -1;
    }
    return m_groups[group].state;
}

int CJwLayerBlock::GetProtect(int group) const {
    if (!IsGroup(group)) {
        ReportBadIndex();
        return -1;
    }
    return m_groups[group].protect;
}

int CJwLayerBlock::GetWriteLayer(int group) const {
    if (!IsGroup(group)) {
        ReportBadIndex();
        return 0;
    }
    return m_groups[group].writeLayer;
}

double CJwLayerBlock::BadGroupScale() {
    ReportBadIndex();
    return 1.0;
}

CString CJwLayerBlock::GetName(int group) const {
    if (!IsGroup(group)) {
        ReportBadIndex();
        return CString();
    }
    return m_groups[group].name;
}

int CJwLayerBlock::SetState(int group, int state) {
    if (!IsGroup(group) || state < 0 || state > 3) {
        ReportBadIndex();
        return 0;
    }
    m_groups[group].state = state;
    return 1;
}

int CJwLayerBlock::SetWriteLayer(int group, int layer) {
    if (!IsGroup(group)) {
        ReportBadIndex();
        return 0;
    }
    m_groups[group].writeLayer = layer;
    return 1;
}

int CJwLayerBlock::SetScale(int group, double scale) {
    if (!IsGroup(group) || !(scale >= 0)) {
        ReportBadIndex();
        return 0;
    }
    m_groups[group].scale = UsableScale(scale);
    return 1;
}

int CJwLayerBlock::SetProtect(int group, int protect) {
    if (!IsGroup(group) || protect != 0) {
        ReportBadIndex();
        return 0;
    }
    m_groups[group].protect = protect;
    return 1;
}

int CJwLayerBlock::SetName(int group, const CString& name) { return SetNameString(group, CutName(name)); }

int CJwLayerBlock::SetNameString(int group, const CString& name) {
    if (!IsGroup(group)) {
        ReportBadIndex();
        return 0;
    }
    m_groups[group].name = name;
    return 1;
}

// ---- CJwLayerMember ----

int CJwLayerMember::GetState(int group, int layer) const {
    if (!IsIndex(group, layer)) {
        ReportBadIndex();
        return -1;
    }
    return m_layers[group * 16 + layer].state;
}

int CJwLayerMember::GetProtect(int group, int layer) const {
    if (!IsIndex(group, layer)) {
        ReportBadIndex();
        return -1;
    }
    return m_layers[group * 16 + layer].protect;
}

CString CJwLayerMember::GetName(int group, int layer) const {
    if (!IsIndex(group, layer)) {
        ReportBadIndex();
        return CString();
    }
    return m_layers[group * 16 + layer].name;
}

int CJwLayerMember::SetState(int group, int layer, int state) {
    if (!IsIndex(group, layer) || state < 0 || state > 3) {
        ReportBadIndex();
        return 0;
    }
    m_layers[group * 16 + layer].state = state;
    return 1;
}

int CJwLayerMember::SetProtect(int group, int layer, int protect) {
    if (!IsIndex(group, layer) || protect != 0) {
        ReportBadIndex();
        return 0;
    }
    m_layers[group * 16 + layer].protect = protect;
    return 1;
}

int CJwLayerMember::SetName(int number, const CString& name) {
    if (number < 0 || number >= kLayerCount) {
        ReportBadIndex();
        return 0;
    }
    return SetNameString(number / 16, number % 16, CutName(name));
}

int CJwLayerMember::SetNameString(int group, int layer, const CString& name) {
    if (!IsIndex(group, layer)) {
        ReportBadIndex();
        return 0;
    }
    m_layers[group * 16 + layer].name = name;
    return 1;
}

// ---- CJwLayer ----

CJwLayer::~CJwLayer() { ClearSameNames(); }

void CJwLayer::SetFormatFlag(int flag) {
    m_formatFlag = flag;
    m_groups.SetFormatFlag(flag);
    m_layers.SetFormatFlag(flag);
}

bool JwHeldGroupScale(int group, double jwScale, double sheetJwScale) {
    const double drawingScale = JwHostDrawingScale(group == 0 ? jwScale : sheetJwScale);
    return host_record::HeldScale(group == 0 ? drawingScale : JwHostGroupScale(jwScale, drawingScale));
}

double JwImportLayerScale(const CJwLayer* layers, int hostLayer) {
    if (layers == nullptr) return 1.0;
    const int group = hostLayer >= 0 && hostLayer / 16 < CJwLayerBlock::kGroupCount ? hostLayer / 16 : 0;
    const double scale = layers->GetGroupScale(group);
    return std::isfinite(scale) && scale > 0 ? scale : 1.0;
}

void CJwLayer::LoadFromHeader(const CJwHeader& header) {
    if (JwIsStopRequested()) return;
    SetFormatFlag(m_formatFlag);
    if (m_formatFlag == 0) {
        LoadFromJwcHeader(header);
        return;
    }
    // A write group or layer outside 0 to 15 (a damaged header) is taken as 0.
    const int writeGroup = header.GetWriteGroup() >= 0 && header.GetWriteGroup() < 16 ? header.GetWriteGroup() : 0;
    const int writeLayer = header.GetWriteLayer(writeGroup);
    m_currentLayer = writeGroup * 16 + (writeLayer >= 0 && writeLayer < 16 ? writeLayer : 0);
    m_groups.SetWriteGroup(writeGroup);
    // States are taken as they stand, without a range test, so they bypass the checked setters.
    for (int g = 0; g < CJwLayerBlock::kGroupCount; ++g) {
        m_groups.SetWriteLayer(g, header.GetWriteLayer(g));
        m_groups.SetName(g, header.GetGroupName(g));
        m_groups.SetScale(g, UsableScale(header.GetGroupScale(g)));
        // Every index is in range: the names go in place, cut as SetName cuts them.
        for (int l = 0; l < 16; ++l) {
            CString name = header.GetLayerName(g, l);
            CString& kept = m_layers.m_layers[g * 16 + l].name;
            if (name.IsEmpty() && kept.IsEmpty()) continue;  // most layers have no name
            if (name.GetLength() > kNameLimit) name = name.Left(kNameLimit);
            kept = std::move(name);
        }
    }
    LoadStates(header);
}

namespace {

// A JWC state from the shown and second-state flag bytes; only the second flag leaves it as it was.
int JwcState(int shown, int second, int state) {
    if (shown && second) return 2;
    if (shown) return 1;
    if (!second) return 0;
    return state;
}

}  // namespace

// The write-layer byte of a JWC group is the layer within the group that gets state 3.
void CJwLayer::LoadFromJwcHeader(const CJwHeader& header) {
    m_currentLayer = header.GetJwcCurrentLayer();
    for (int g = 0; g < CJwLayerBlock::kGroupCount; ++g) {
        CJwLayerBlock::Group& group = m_groups.m_groups[g];
        group.state = JwcState(header.GetJwcGroupShownFlag(g), header.GetJwcGroupSecondFlag(g), group.state);
        group.writeLayer = header.GetJwcGroupWriteLayer(g);
        const double scale =
            header.IsJwcFloatScale() ? header.GetJwcGroupScaleFloat(g) : header.GetJwcGroupScaleWord(g);
        m_groups.SetScale(g, UsableScale(scale));
        for (int l = 0; l < 16; ++l) {
            const int n = g * 16 + l;
            CJwLayerMember::Layer& layer = m_layers.m_layers[n];
            layer.state = JwcState(header.GetJwcLayerShownFlag(n), header.GetJwcLayerSecondFlag(n), layer.state);
            if (l == group.writeLayer) layer.state = 3;
        }
    }
}

void CJwLayer::LoadStates(const CJwHeader& header) {
    for (int g = 0; g < CJwLayerBlock::kGroupCount; ++g) {
        m_groups.m_groups[g].state = header.GetGroupState(g);
        m_groups.m_groups[g].protect = header.GetGroupProtect(g);
        for (int l = 0; l < 16; ++l) {
            m_layers.m_layers[g * 16 + l].state = header.GetLayerState(g, l);
            m_layers.m_layers[g * 16 + l].protect = header.GetLayerProtect(g, l);
        }
    }
}

// Bit l of both state words of a group from the JW group and layer states, gathered for the 16
// layers and written into each word at once.
void CJwLayer::ApplyStates(HostLayerSettingsBlock& block, int group) const {
    const int g = m_groups.m_groups[group].state;
    unsigned changed = 0, shown = 0, second = 0;
    for (int l = 0; l < 16; ++l) {
        const int bits = StateBits(g, m_layers.m_layers[group * 16 + l].state);
        if (bits < 0) continue;
        changed |= 1u << l;
        shown |= unsigned(bits & 1) << l;
        second |= unsigned(bits >> 1) << l;
    }
    block.shown[group] = uint16_t((block.shown[group] & ~changed) | shown);
    block.editable[group] = uint16_t((block.editable[group] & ~changed) | second);
}

void CJwLayer::ApplyToHost(uint64_t drawing, int namesOnly) {
    if (JwIsStopRequested()) return;
    HostDrawingSettings settings{};
    HostReadDrawingSettings(&settings);
    HostLayerSettingsBlock* block = &ImportLayerBlock();
    if (!HostReadLayerSettings(block)) return;
    const double drawingScale = settings.scale != 0 && std::isfinite(settings.scale) ? settings.scale : 1.0;
    const bool withNames = m_formatFlag == 1 || namesOnly;
    block->currentLayer = uint16_t(m_currentLayer);
    for (int g = 0; g < kHostLayerGroups; ++g) {
        if (g >= CJwLayerBlock::kGroupCount) {
            block->groupScales[g] = 1.0;
            continue;
        }
        block->groupScales[g] = JwHostGroupScale(m_groups.m_groups[g].scale, drawingScale);
        for (int l = 0; l < 16 && withNames; ++l) {
            CopyLayerName(block->names[g * 16 + l], m_layers.m_layers[g * 16 + l].name);
        }
        if (!namesOnly) ApplyStates(*block, g);
    }
    HostWriteLayerSettings(block);
    if (withNames) {
        for (int g = 0; g < CJwLayerBlock::kGroupCount; ++g) {
            CString name = m_groups.m_groups[g].name;
            TrimBrokenLeadByte(name);
            HostSetLayerGroupName(drawing, g, name);
        }
    }
    if (MakeHostNamesUnique(drawing, *block)) HostWriteLayerSettings(block);
    ClearSameNames();
}

// Group and layer names share one name list: group 0, its layers, group 1, ... group 66.
// True when a layer name of the block changed.
bool CJwLayer::MakeHostNamesUnique(uint64_t drawing, HostLayerSettingsBlock& block) {
    ClearSameNames();
    bool layerChanged = false;
    char buffer[kHostGroupNameSize];
    for (int g = 0; g < kHostLayerGroups; ++g) {
        HostGetLayerGroupName(drawing, g, buffer);
        buffer[kHostGroupNameSize - 1] = 0;
        if (buffer[0] != 0) {  // an empty name is never changed nor recorded
            CString groupName(buffer);
            if (MakeUniqueName(groupName)) HostSetLayerGroupName(drawing, g, groupName);
        }
        for (int l = 0; l < 16; ++l) {
            if (block.names[g * 16 + l][0] == 0) continue;  // an empty name is never changed
            CString name = HostName(block.names[g * 16 + l]);
            if (MakeUniqueName(name)) {
                CopyHostName(block.names[g * 16 + l], name);
                layerChanged = true;
            }
        }
    }
    return layerChanged;
}

// The characters kept are the bytes before the first broken one, so the name is cut there.
int CJwLayer::TrimBrokenLeadByte(CString& name) {
    if (name.IsEmpty()) return 0;
    const char* start = name;
    const char* position = start;
    char character[8];
    while (*position != 0) {
        const char* next = GeoTextNextChar(position, character);
        if (next == nullptr || next == position) break;
        if (next - position == 1 && GeoTextIsLeadByte(position)) break;
        position = next;
    }
    const int kept = int(position - start);
    if (kept != name.GetLength()) name = CString(start, kept);
    return 1;
}

// Names given before are all different, so at each step at most one of them is the name.
int CJwLayer::MakeUniqueName(CString& name) {
    if (name.IsEmpty()) return 0;
    bool changed = false;
    for (auto met = m_names.find(KeyOf(name)); met != m_names.end(); met = m_names.find(KeyOf(name))) {
        CString suffix;
        suffix.Format("_%d", met->second);
        if (name.GetLength() + suffix.GetLength() >= 256) {
            name = name.Left(name.GetLength() - suffix.GetLength());
        }
        name += suffix;
        met->second += 1;
        changed = true;
    }
    if (name.GetLength() < 256) m_names.emplace(KeyOf(name), 1);
    return changed ? 1 : 0;
}

void CJwLayer::ClearSameNames() { m_names.clear(); }

void CJwLayer::ReadJwcNames(CCustomArchive& archive, uint64_t drawing) {
    if (JwIsStopRequested() || archive.IsStoring() || m_formatFlag == 1) return;
    auto readName = [&archive](int size) {
        char bytes[16] = {};
        archive.RequireRemaining(UINT(size));
        archive.Read(bytes, UINT(size));
        return CString(bytes, int(strnlen(bytes, size_t(size))));
    };
    for (int n = 0; n < CJwLayerMember::kLayerCount; ++n) m_layers.SetName(n, readName(8));
    for (int g = 0; g < CJwLayerBlock::kGroupCount; ++g) m_groups.SetName(g, readName(16));
    ApplyToHost(drawing, 1);
}
