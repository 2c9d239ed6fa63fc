// The layer table of one Jw_cad drawing: 16 layer groups of 16 layers, each with a state, a
// protect value and a name, the groups also with a write layer and a scale. On import it is
// loaded from the header and written into the new host drawing's layer table, after which every
// group and layer name of the host drawing is made unique; on export it is built from the host
// drawing and copied into the header. JW group g, layer l is host layer g x 16 + l.
#pragma once

#include <afx.h>

#include <cstdint>
#include <string>
#include <unordered_map>

class CJwHeader;
class CCustomArchive;
struct HostLayerSettingsBlock;

class CJwLayer;

// The factor that takes a JW drawing's paper lengths to host lengths on a host layer: the JW
// scale (denominator) of the layer's group, that of group 0 for a host group beyond the 16 of a
// JW drawing (the host keeps those at the drawing scale). Each group at its own scale, import and
// export are inverses for every group. A scale that is not above 0 or not finite counts as 1; so
// does everything without a table.
double JwImportLayerScale(const CJwLayer* layers, int hostLayer);
// The JW scale of a group that the host holds at `hostGroupScale` in a drawing of `drawingScale`:
// the one the import's (1 / JW scale) / drawing scale turns back into exactly the host's, the
// one of the fewest decimal digits next to the quotient, as a user types a scale (a 1:150 group of
// a 1:50 drawing is written 150, not the quotient 149.99999999999997, which the import takes back
// alike; a group at 1:0.3 stays 0.3).
double JwGroupScale(double drawingScale, double hostGroupScale);
// The host's scale of a JW drawing (paper over real units) from the JW scale of its group 0, and a
// group's host scale from its JW scale in a drawing of `drawingScale`.
inline double JwHostDrawingScale(double sheetJwScale) { return 1.0 / sheetJwScale; }
inline double JwHostGroupScale(double jwScale, double drawingScale) { return 1.0 / jwScale / drawingScale; }
// Whether a group's JW scale gives host scales that a drawing holds (host_record_limits.h): group
// 0's the drawing's, another group's its own in a drawing whose group 0 has `sheetJwScale`. The
// header readers report one that does not (204) and take it as 1, so that every drawing the import
// builds can be stored and loaded again; 0, a negative scale and one that is not finite are none.
bool JwHeldGroupScale(int group, double jwScale, double sheetJwScale);

// The 16 layer groups: state, write layer, scale, protect value and name of each.
class CJwLayerBlock : public CObject {
public:
    static constexpr int kGroupCount = 16;

    void SetFormatFlag(int flag) { m_formatFlag = flag; }
    int GetFormatFlag() const { return m_formatFlag; }
    int GetWriteGroup() const { return m_writeGroup; }
    int SetWriteGroup(int group);

    // An index outside 0 to 15 reports 204 and gives the fallback (-1, 0, 1.0 or empty).
    int GetState(int group) const;
    int GetProtect(int group) const;
    int GetWriteLayer(int group) const;
    // Inline: the import scales every element by group 0's scale.
    double GetScale(int group) const { return IsGroup(group) ? m_groups[group].scale : BadGroupScale(); }
    CString GetName(int group) const;
    // Setters report 204 for a bad index or a refused value; 1 when the value was stored.
    int SetState(int group, int state);                 // 0 to 3
    int SetWriteLayer(int group, int layer);            // any value
    int SetScale(int group, double scale);              // not negative
    int SetProtect(int group, int protect);             // 0 only
    int SetName(int group, const CString& name);        // cut to its first 255 bytes
    int SetNameString(int group, const CString& name);  // stored unchanged

private:
    friend class CJwLayer;
    struct Group {
        int state = 0;
        int writeLayer = 0;
        double scale = 1.0;
        int protect = 0;
        CString name;
    };
    static bool IsGroup(int group) { return group >= 0 && group < kGroupCount; }
    static double BadGroupScale();  // reports 204; 1.0

    int m_formatFlag = 1;
    int m_writeGroup = 0;
    Group m_groups[kGroupCount];
};

// The 256 layers, indexed group x 16 + layer: state, protect value and name of each.
class CJwLayerMember : public CObject {
public:
    static constexpr int kLayerCount = 256;

    void SetFormatFlag(int flag) { m_formatFlag = flag; }
    int GetFormatFlag() const { return m_formatFlag; }

    // A group or layer outside 0 to 15 reports 204 and gives the fallback (-1 or empty).
    int GetState(int group, int layer) const;
    int GetProtect(int group, int layer) const;
    CString GetName(int group, int layer) const;
    int SetState(int group, int layer, int state);      // 0 to 3
    int SetProtect(int group, int layer, int protect);  // 0 only
    int SetName(int number, const CString& name);       // layer number 0 to 255, cut to 255 bytes
    int SetNameString(int group, int layer, const CString& name);

private:
    friend class CJwLayer;
    struct Layer {
        int state = 0;
        int protect = 0;
        CString name;
    };
    static bool IsIndex(int group, int layer) { return group >= 0 && group < 16 && layer >= 0 && layer < 16; }

    int m_formatFlag = 1;
    Layer m_layers[kLayerCount];
};

class CJwLayer : public CObject {
public:
    CJwLayer() = default;
    ~CJwLayer() override;
    CJwLayer(const CJwLayer&) = delete;
    CJwLayer& operator=(const CJwLayer&) = delete;

    void SetFormatFlag(int flag);
    int GetFormatFlag() const { return m_formatFlag; }
    int GetCurrentLayer() const { return m_currentLayer; }
    void SetCurrentLayer(int layer) { m_currentLayer = layer; }
    CJwLayerBlock& Groups() { return m_groups; }
    const CJwLayerBlock& Groups() const { return m_groups; }
    CJwLayerMember& Layers() { return m_layers; }
    const CJwLayerMember& Layers() const { return m_layers; }

    // Import: groups and layers from a header read from a file (nothing on a stop request).
    void LoadFromHeader(const CJwHeader& header);
    // Writes states, scales, names and the current layer into the host drawing's layer table
    // (only the names with namesOnly), then makes every group and layer name unique.
    void ApplyToHost(uint64_t drawing, int namesOnly);
    // The JWC name tables that follow the JWC elements, applied to the host as names only.
    void ReadJwcNames(CCustomArchive& archive, uint64_t drawing);
    // Export: the table from the current host drawing, copied into the header.
    void BuildFromHost(CJwHeader& header);

    // The scale of a group; a scale that would make the drawing degenerate (0 or not finite)
    // is never kept, so this is always usable as a factor.
    double GetGroupScale(int group) const { return m_groups.GetScale(group); }

    // Drops a lone double-byte lead byte and what follows it; 0 for an empty name, else 1.
    static int TrimBrokenLeadByte(CString& name);
    // Gives a name met before the suffix "_n"; 1 when the name was changed.
    int MakeUniqueName(CString& name);
    void ClearSameNames();

private:
    void LoadStates(const CJwHeader& header);
    void LoadFromJwcHeader(const CJwHeader& header);
    void ApplyStates(HostLayerSettingsBlock& block, int group) const;
    bool MakeHostNamesUnique(uint64_t drawing, HostLayerSettingsBlock& block);
    void CopyIntoHeader(CJwHeader& header, const HostLayerSettingsBlock& block) const;

    int m_formatFlag = 1;
    int m_currentLayer = 0;
    CJwLayerBlock m_groups;
    CJwLayerMember m_layers;
    // The names given so far in the uniqueness pass, each with how often it was met; each name is
    // there once, so a lookup finds the one entry a name can meet.
    std::unordered_map<std::string, int> m_names;
};
