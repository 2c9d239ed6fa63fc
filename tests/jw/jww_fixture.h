// Small JWW drawings written with our own writers: the header as CJwHeader writes it, then an
// element section put together piece by piece (counts, tagged records stored by the record
// classes, raw words), so that a test can write exactly the stream it needs, damaged ones too.
// Also the import of such bytes into the substitute host and what a test reads back.
#pragma once

#include <afx.h>

#include <array>
#include <string>
#include <vector>

#include "conversion/jw_data_analysis.h"
#include "host/host_entity_record.h"
#include "hostsim/sim_entities.h"
#include "hostsim/sim_groups.h"
#include "hostsim/test_host.h"
#include "jw/jw_archive_forms.h"
#include "jw/jw_arc.h"
#include "jw/jw_block.h"
#include "jw/jw_class_tags.h"
#include "jw/jw_header.h"
#include "jw/jw_line.h"
#include "jw/jw_parallel_dim.h"
#include "jw/jw_point.h"
#include "jw/jw_region.h"
#include "jw/jw_string.h"
#include "jw_test_support.h"

namespace jwtest {

// The pen colours and the dotted line types 2 to 9 as a drawing saved by Jw_cad holds them
// (Test1.jww), where a bare header has none: without colour values an element of the auxiliary
// pen cannot be told apart by its colour on the way back, and without patterns the import reports
// every dotted line type as undefined (217).
inline void GivePensOfARealDrawing(CJwHeader& header) {
    const DWORD colours[10] = {0xFFFFFF, 0xC0C000, 0x000000, 0x00C000, 0x00C0C0,
                               0xC000C0, 0xFF0000, 0x808000, 0x8000FF, 0xC0C0C0};
    for (int pen = 0; pen < 10; ++pen) header.SetPenColor(pen, colours[pen]);
    const DWORD patterns[8][2] = {{0x99999999, 4},  {0xC3C3C3C3, 8},  {0xE7E7E7E7, 8},  {0xF99FF99F, 16},
                                  {0xFFF99FFF, 32}, {0xF24FF24F, 16}, {0xFFF24FFF, 32}, {0x22222222, 4}};
    for (int type = 2; type <= 9; ++type) {
        header.SetLineTypePattern(type, patterns[type - 2][0]);
        header.SetLineTypeDotCount(type, patterns[type - 2][1]);
        header.SetLineTypePitch(type, 1);
        header.SetLineTypePrintPitch(type, 10);
    }
}

class JwwFixture {
public:
    explicit JwwFixture(double groupZeroScale = 1.0) : JwwFixture(GroupZeroAt(groupZeroScale)) {}
    // Layer groups 0 to 15 at these scales; the pens of a real drawing when asked.
    explicit JwwFixture(const std::array<double, 16>& groupScales, bool realPens = false) {
        CJwHeader header;
        header.SetPaperSize(3);
        for (int g = 0; g < 16; ++g) header.SetGroupScale(g, groupScales[size_t(g)]);
        if (realPens) GivePensOfARealDrawing(header);
        header.WriteJwwHeader(m_file);
        m_headerSize = size_t(m_file.GetLength());
    }

    // A count in the count form, or always in the long form.
    JwwFixture& Count(DWORD count, bool longForm = false) {
        if (longForm || count >= kJwLongCountMarker) {
            JwWriteLongCount(m_file, count);
        } else {
            JwWriteWord(m_file, WORD(count));
        }
        return *this;
    }
    JwwFixture& Word(WORD value) {
        JwWriteWord(m_file, value);
        return *this;
    }
    JwwFixture& Dword(DWORD value) {
        JwWriteDword(m_file, value);
        return *this;
    }
    // The class tag of a file kind (1 to 8) and the record, as the writer puts them.
    JwwFixture& Record(int kind, CJwCommonElem& element) {
        m_tags.WriteClassTag(m_file, kind, m_written++);
        switch (kind) {
            case kJwKindLine:
                static_cast<CJwLine&>(element).Store(&m_file);
                break;
            case kJwKindPoint:
                static_cast<CJwPoint&>(element).Store(&m_file);
                break;
            case kJwKindArc:
                static_cast<CJwArc&>(element).Store(&m_file);
                break;
            case kJwKindText:
                static_cast<CJwString&>(element).Store(&m_file);
                break;
            case kJwKindSolid:
                static_cast<CJwRegion&>(element).Store(&m_file);
                break;
            case kJwKindBlockInsert:
                static_cast<CJwBlock&>(element).Store(&m_file);
                break;
            case kJwKindBlockDefinition:
                static_cast<CJwList&>(element).Store(&m_file);
                break;
            case kJwKindDimension: {
                // In sections around its parts, as the export writes it.
                auto& dimension = static_cast<CJwParallelDim&>(element);
                dimension.Store(&m_file, CJwParallelDim::kStoreCommonRecord);
                dimension.GetLine().Store(&m_file);
                dimension.GetText().Store(&m_file);
                dimension.Store(&m_file, CJwParallelDim::kStoreAuxiliaryFlag);
                for (int i = 0; i < 2; ++i) dimension.GetAuxLine(i).Store(&m_file);
                for (int i = 0; i < 4; ++i) dimension.GetPoint(i).Store(&m_file);
                break;
            }
            default:
                ADD_FAILURE() << "no fixture record of kind " << kind;
        }
        return *this;
    }
    JwwFixture& Line(double x1, double y1, double x2, double y2, int layerGroup = 0, int layer = 0) {
        CJwLine line;
        line.SetStart(x1, y1);
        line.SetEnd(x2, y2);
        line.SetLayerGroup(WORD(layerGroup)).SetLayer(WORD(layer));
        return Record(kJwKindLine, line);
    }
    JwwFixture& Text(const char* text, double x, double y, double width = 4, double height = 4) {
        CJwString record;
        record.SetText(text);
        record.SetStart(x, y);
        record.SetEnd(x + width * 2, y);
        record.SetCharWidth(width);
        record.SetCharHeight(height);
        return Record(kJwKindText, record);
    }
    JwwFixture& Insert(int number, double x, double y, double sx = 1, double sy = 1, double angle = 0,
                       int layerGroup = 0, int layer = 0, BYTE penStyle = 1) {
        CJwBlock insert;
        insert.SetNumber(number);
        insert.SetInsertPoint(x, y);
        insert.SetScales(sx, sy);
        insert.SetRotation(angle);
        insert.SetLayerGroup(WORD(layerGroup)).SetLayer(WORD(layer));
        insert.SetPenStyle(penStyle);
        return Record(kJwKindBlockInsert, insert);
    }
    // A dimension of its line from (x1, y) to (x2, y) and its value text above the middle.
    JwwFixture& Dimension(double x1, double x2, double y, const char* value) {
        CJwParallelDim dimension;
        dimension.GetLine().SetStart(x1, y);
        dimension.GetLine().SetEnd(x2, y);
        CJwString& text = dimension.GetText();
        text.SetText(value);
        text.SetStart((x1 + x2) / 2 - 2.5, y + 1);
        text.SetEnd((x1 + x2) / 2 + 2.5, y + 1);
        text.SetCharWidth(2.5);
        text.SetCharHeight(2.5);
        return Record(kJwKindDimension, dimension);
    }
    // A solid of this pen style with its eight corner values (arc parameters above 100).
    JwwFixture& Solid(BYTE penStyle, const std::array<double, 8>& corners, WORD penColour = 1, DWORD rgb = 0,
                      int layerGroup = 0, int layer = 0) {
        CJwRegion solid;
        solid.SetPenStyle(penStyle).SetPenColour(penColour).SetLayerGroup(WORD(layerGroup)).SetLayer(WORD(layer));
        for (int i = 0; i < 4; ++i) solid.SetCorner(i, corners[2 * i], corners[2 * i + 1]);
        solid.SetRgbColour(&rgb);
        return Record(kJwKindSolid, solid);
    }
    // A definition record; its member count follows in the long form.
    JwwFixture& Definition(int number, const char* name, int memberCount) {
        CJwList definition;
        definition.SetNumber(number);
        definition.SetName(name);
        definition.SetMemberCount(memberCount);
        return Record(kJwKindBlockDefinition, definition);
    }

    Bytes Get() {
        Bytes bytes(size_t(m_file.GetLength()));
        m_file.SeekToBegin();
        if (!bytes.empty()) m_file.Read(bytes.data(), UINT(bytes.size()));
        m_file.SeekToEnd();
        return bytes;
    }
    size_t HeaderSize() const { return m_headerSize; }

private:
    static std::array<double, 16> GroupZeroAt(double scale) {
        std::array<double, 16> scales;
        scales.fill(1.0);
        scales[0] = scale;
        return scales;
    }

    CMemFile m_file{1 << 20};  // grown a megabyte at a time: a drawing of a million records is written at once
    CJwClassTagList m_tags;
    uint64_t m_written = 0;
    size_t m_headerSize = 0;
};

// Reads JWW bytes into the substitute host as the import run does (the archive's failure is 101).
inline int ImportBytes(const Bytes& bytes) {
    return ReadLikeTheRun(bytes, [](CCustomArchive& archive) {
        auto reader = std::make_unique<CJwwDataAnalysis>();
        reader->Read(archive);
        return 1;
    });
}

// Reads JWW bytes as ImportBytes does and keeps the reader, whose builder a test asks.
inline std::unique_ptr<CJwwDataAnalysis> ImportKeepingReader(const Bytes& bytes) {
    auto reader = std::make_unique<CJwwDataAnalysis>();
    ReadLikeTheRun(bytes, [&reader](CCustomArchive& archive) {
        reader->Read(archive);
        return 1;
    });
    return reader;
}

// The complete entities of the current drawing, and how a test looks at them.
struct HostView {
    hostsim::SimHost& host;
    std::vector<uint64_t> Entities() const { return host.Entities().Handles(host.Drawings().Current()); }
    // Entities that no composite or group holds.
    std::vector<uint64_t> TopLevel() const {
        std::vector<uint64_t> top;
        for (uint64_t e : Entities()) {
            if (host.Groups().OwnerOf(e) == 0) top.push_back(e);
        }
        return top;
    }
    size_t CountOfType(uint16_t type) const {
        size_t n = 0;
        for (uint64_t e : Entities()) n += Type(e) == type;
        return n;
    }
    uint16_t Type(uint64_t entity) const {
        return host_record::Get<uint16_t>(host.Entities().Record(entity), host_record::kType);
    }
    std::vector<uint64_t> Members(uint64_t group) const {
        std::vector<uint64_t> members;
        hostsim::SimGroup* g = host.Groups().Find(group);
        for (uint64_t m = g ? g->first : 0; m != 0; m = host.Groups().NextOf(m)) members.push_back(m);
        return members;
    }
    std::string Name(uint64_t group) const {
        hostsim::SimGroup* g = host.Groups().Find(group);
        return g ? g->name : std::string();
    }
    GeoPoint Point(uint64_t entity, size_t offset) const {
        const uint8_t* record = host.Entities().Record(entity);
        return {host_record::Get<double>(record, offset), host_record::Get<double>(record, offset + 8)};
    }
};

// The export's application object as a user sets it to get a drawing back: auxiliary entities
// written ("OUTPUTSUBLINE"), the widths of pens 1 to 8 left to the colour setting
// ("CONVERTWITHCOLORSETTING"), and the whole current drawing in its export list; the previous
// application object comes back at the end.
class ExportApp {
public:
    ExportApp() : previous(ConvGetApp()) {
        ConvSetApp(&app);
        app.SetMode(1);
        app.SetImportRun(0);
        // As an export command loads them, with the current drawing's line widths.
        app.LoadRules();
        ExportLineTypeRules lineTypes = app.GetExportRules().CopyLineTypesToPage();
        lineTypes.outputSubline = 1;
        app.GetExportRules().SaveLineTypes(lineTypes, 0);
        ExportLineWidthRules widths = app.GetExportRules().CopyLineWidthsToPage();
        widths.convertWithColorSetting = 1;
        app.GetExportRules().SaveLineWidths(widths, 0);
        app.NewExportList();
        app.SelectExportRange();
    }
    ~ExportApp() {
        app.FreeExportList();
        ConvSetApp(previous);
    }
    ExportApp(const ExportApp&) = delete;
    ExportApp& operator=(const ExportApp&) = delete;

    CExtrCmdDLL app;
    CExtrCmdDLL* previous;
};

}  // namespace jwtest
