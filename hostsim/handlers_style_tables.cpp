// Handlers of the colour, line-type and line-width tables (2267 to 2299), the background colour
// (2276) and the defaults of new entities (2007). An index past the end of a table answers 0
// ("not defined"); an unknown drawing is misuse.
#include <cstring>
#include <utility>

#include "host/host_messages.h"

#include "hostsim/sim_styles.h"

namespace hostsim {

namespace {

// A handler over a request and the tables of its drawing: `Body` answers from both; an
// unknown drawing is misuse.
template <typename Request, LRESULT (*Body)(Request&, SimStyleTables&)>
LRESULT OnTables(SimHost& host, HostCall& call) {
    auto* request = call.Record<Request>();
    // A body gets the tables of the drawing by reference, so what a setter writes is seen by the
    // next request that names the same drawing.
    SimStyleTables* tables = host.StyleTables(request->drawing);
    if (!tables) {
        return call.Fail("unknown drawing");
    }
    // Body is a template argument, not a runtime value, so each pairing in AddStyleHandlers
    // becomes a plain function with the signature the handler table takes.
    return Body(*request, *tables);
}

// The colour handlers read the table through its const side, which leaves its end mark as it is.
LRESULT GetColorEntry(HostColorRequest& request, SimStyleTables& tables) {
    if (request.index >= kHostColorCount) {
        return 0;
    }
    const SimColorEntry& entry = std::as_const(tables.colours)[request.index];
    request.colour = entry.colour;
    // A slot within range but not in use still answers 1; the caller tells the two apart by inUse.
    request.inUse = entry.inUse ? 1 : 0;
    return 1;
}

// The const reference does for the whole loop what std::as_const does in GetColorEntry: it selects
// the const element access, so reading every slot does not move the end mark.
LRESULT GetColorTable(HostColorTableBlock& request, SimStyleTables& tables) {
    const SimColorTable& colours = tables.colours;
    for (int i = 0; i < kHostColorCount; ++i) {
        request.colours[i] = colours[i].colour;
        request.flags[i] = colours[i].inUse ? 1 : 0;
    }
    return 1;
}

LRESULT GetColorCount(HostColorRequest& request, SimStyleTables& tables) {
    const uint16_t count = static_cast<uint16_t>(tables.colours.Count());
    // The count goes back twice, in the mode field and as the answer, both cut to 16 bits.
    request.mode = count;
    return count;
}

// The caller chooses the slot here, and whether it is already in use is not tested; AddColor is
// the one that looks for a free slot.
LRESULT SetColorEntry(HostColorRequest& request, SimStyleTables& tables) {
    if (request.index >= kHostColorCount) {
        return 0;
    }
    tables.colours.Use(request.index, request.colour);
    return 1;
}

// 0 when the colour is in the table afterwards (found or added), 1 when the table is full.
LRESULT AddColor(HostColorRequest& request, SimStyleTables& tables) {
    // Searching before adding keeps a colour already present from taking a second slot; the
    // request then gets the index it already has.
    int index = tables.colours.Find(request.colour);
    if (index < 0) {
        index = tables.FreeColor();
        if (index < 0) {
            return 1;
        }
        tables.colours.Use(index, request.colour);
    }
    request.index = static_cast<uint16_t>(index);
    return 0;
}

// Unlike AddColor this adds nothing, and its answers run the other way: 1 is found and 0 is not
// found, with request.index left as it was.
LRESULT FindColorEntry(HostColorRequest& request, SimStyleTables& tables) {
    const int index = tables.colours.Find(request.colour);
    if (index < 0) {
        return 0;
    }
    request.index = static_cast<uint16_t>(index);
    return 1;
}

// Read from the styles of the host and not from a drawing's tables, so there is no request and no
// drawing to check, and OnTables is not needed.
LRESULT BackgroundColor(SimHost& host, HostCall&) { return host.Styles().background; }

const SimLineType* DefinedLineType(const SimStyleTables& tables, uint8_t index) {
    // The range test has to come first: the index is a byte from the request, and the second
    // operand reads the array with it.
    if (index >= kHostLineTypeCount || !tables.lineTypes[index].defined) {
        return nullptr;
    }
    return &tables.lineTypes[index];
}

// On 0 the request is left untouched, defined included. The name is not filled in here;
// GetLineTypeName answers it.
LRESULT GetLineTypeEntry(HostLineTypeRequest& request, SimStyleTables& tables) {
    const SimLineType* type = DefinedLineType(tables, request.index);
    if (!type) {
        return 0;
    }
    request.defined = 1;
    request.value = type->number;
    std::memcpy(request.pattern, type->pattern.data(), kHostLinePatternSize);
    return 1;
}

// Slots that are not defined are copied too, with whatever number and pattern they hold, so
// flags[i] has to be read before the other arrays are used.
LRESULT GetLineTypeTable(HostLineTypeTableBlock& request, SimStyleTables& tables) {
    for (int i = 0; i < kHostLineTypeCount; ++i) {
        request.flags[i] = tables.lineTypes[i].defined ? 1 : 0;
        request.values[i] = tables.lineTypes[i].number;
        std::memcpy(request.patterns[i], tables.lineTypes[i].pattern.data(), kHostLinePatternSize);
    }
    return 1;
}

void PutName(char* field, const std::string& name) {
    // Clearing the whole field removes an earlier name and supplies the terminator: at most size -
    // 1 bytes are copied after it, so a longer name is cut. In a field of 8 bytes, a name of 10
    // characters would keep 7 and a zero.
    std::memset(field, 0, kHostLineTypeNameSize);
    std::memcpy(field, name.data(), std::min(name.size(), kHostLineTypeNameSize - 1));
}

LRESULT GetLineTypeName(HostLineTypeRequest& request, SimStyleTables& tables) {
    const SimLineType* type = DefinedLineType(tables, request.index);
    if (!type) {
        return 0;
    }
    request.defined = 1;
    PutName(request.name, type->name);
    return 1;
}

LRESULT GetLineTypeNames(HostLineTypeNameBlock& request, SimStyleTables& tables) {
    for (int i = 0; i < kHostLineTypeCount; ++i) {
        request.flags[i] = tables.lineTypes[i].defined ? 1 : 0;
        PutName(request.names[i], tables.lineTypes[i].name);
    }
    return 1;
}

std::string RequestName(const HostLineTypeRequest& request) {
    // strnlen stops at the end of the field, so a name that fills it without a terminating zero is
    // still read within bounds.
    return std::string(request.name, strnlen(request.name, kHostLineTypeNameSize));
}

// A name already defined is defined again in its slot; otherwise the first free slot.
LRESULT DefineLineType(HostLineTypeRequest& request, SimStyleTables& tables) {
    const std::string name = RequestName(request);
    int index = -1;
    // The test of index in the loop condition ends the search at the first match; without it the
    // next slot would set index back to -1. Slots not defined are passed over even if they still
    // hold the name.
    for (int i = 0; i < kHostLineTypeCount && index < 0; ++i) {
        index = tables.lineTypes[i].defined && tables.lineTypes[i].name == name ? i : -1;
    }
    index = index >= 0 ? index : tables.FreeLineType();
    if (index < 0) {
        return 1;  // the table is full: anything but 0 means not defined
    }
    SimLineType& type = tables.lineTypes[index];
    type.defined = true;
    type.number = request.value;
    std::memcpy(type.pattern.data(), request.pattern, kHostLinePatternSize);
    type.name = name;
    request.index = static_cast<uint8_t>(index);
    return 0;  // 0 means defined
}

// Only the range is checked, so this also defines a slot that was free. The name stays as it was,
// and since SetLineTypeName refuses an undefined slot, a new slot takes its pattern first and its
// name second.
LRESULT SetLineTypePattern(HostLineTypeRequest& request, SimStyleTables& tables) {
    if (request.index >= kHostLineTypeCount) {
        return 0;
    }
    SimLineType& type = tables.lineTypes[request.index];
    type.defined = true;
    type.number = request.value;
    std::memcpy(type.pattern.data(), request.pattern, kHostLinePatternSize);
    return 1;
}

LRESULT SetLineTypeName(HostLineTypeRequest& request, SimStyleTables& tables) {
    if (!DefinedLineType(tables, request.index)) {
        return 0;
    }
    // Equal names in two slots are not refused here; DefineLineType then finds the lower slot.
    tables.lineTypes[request.index].name = RequestName(request);
    return 1;
}

// Counted anew on each request, so the setters have no counter to keep up. It is no bound for
// indices: with slots 0 and 5 defined the count is 2.
LRESULT GetLineTypeCount(HostLineTypeRequest& request, SimStyleTables& tables) {
    uint16_t count = 0;
    for (const SimLineType& type : tables.lineTypes) {
        count += type.defined ? 1 : 0;
    }
    request.value = count;
    return count;
}

// An unused slot answers 1 with inUse 0, whereas GetLineTypeEntry answers 0 for an undefined one.
LRESULT GetLineWidthEntry(HostLineWidthRequest& request, SimStyleTables& tables) {
    if (request.index >= kHostLineWidthCount) {
        return 0;
    }
    const SimLineWidth& entry = tables.widths[request.index];
    request.inUse = entry.inUse ? 1 : 0;
    request.width = entry.width;
    request.value = entry.value;
    return 1;
}

LRESULT GetLineWidthTable(HostLineWidthTableBlock& request, SimStyleTables& tables) {
    for (int i = 0; i < kHostLineWidthCount; ++i) {
        request.flags[i] = tables.widths[i].inUse ? 1 : 0;
        request.widths[i] = tables.widths[i].width;
        request.values[i] = tables.widths[i].value;
    }
    return 1;
}

LRESULT SetLineWidthEntry(HostLineWidthRequest& request, SimStyleTables& tables) {
    if (request.index >= kHostLineWidthCount) {
        return 0;
    }
    tables.widths[request.index] = {true, request.width, request.value};
    return 1;
}

// Compares the width alone and answers the lowest slot in use, without adding or reporting the
// entry's value. If slots 1 and 4 share a width with values 7 and 9, this gives 1, while
// FindLineWidth asked for value 9 gives 4.
LRESULT LookupLineWidth(HostLineWidthRequest& request, SimStyleTables& tables) {
    for (int i = 0; i < kHostLineWidthCount; ++i) {
        if (tables.widths[i].inUse && tables.widths[i].width == request.width) {
            request.index = static_cast<uint8_t>(i);
            return 1;
        }
    }
    return 0;
}

// Finds the entry of this width and value, or adds it in the first free slot; 0 when full.
LRESULT FindLineWidth(HostLineWidthRequest& request, SimStyleTables& tables) {
    int index = -1;
    for (int i = 0; i < kHostLineWidthCount && index < 0; ++i) {
        const SimLineWidth& entry = tables.widths[i];
        // Width and value must both match, so one width may stand in several slots with different
        // values.
        index = entry.inUse && entry.width == request.width && entry.value == request.value ? i : -1;
    }
    if (index < 0) {
        index = tables.FreeWidth();
        if (index < 0) {
            return 0;
        }
        tables.widths[index] = {true, request.width, request.value};
    }
    // Reached for a found and for an added entry alike, so the answer does not tell which it was.
    request.index = static_cast<uint8_t>(index);
    request.inUse = 1;
    return 1;
}

LRESULT GetLineWidthCount(HostLineWidthRequest& request, SimStyleTables& tables) {
    uint16_t count = 0;
    for (const SimLineWidth& entry : tables.widths) {
        count += entry.inUse ? 1 : 0;
    }
    request.count = count;
    return count;
}

// wparam 0 colour (header bytes 26-27), 1 line type (28), 2 line width (29).
LRESULT DefaultStyle(SimHost& host, HostCall& call) {
    // The entity bytes start at header byte 24, so header byte 26 is entity[2], 28 is entity[4]
    // and 29 is entity[5].
    const uint8_t* entity = host.Attributes().entity;
    switch (call.wparam) {
        case 0:
            // The low byte comes first: bytes 7 and 1 give 7 + 256 = 263.
            return entity[2] | (entity[3] << 8);
        case 1:
            return entity[4];
        case 2:
            return entity[5];
        default:
            return call.Fail("no default " + std::to_string(call.wparam));
    }
}

}  // namespace

void AddStyleHandlers(HandlerTable& table) {
    table[kMsgGetColorEntry] = {OnTables<HostColorRequest, GetColorEntry>, sizeof(HostColorRequest)};
    // The whole-table blocks are entered with the size of one 64-bit value, not of the block:
    // their handlers read just the drawing from it and write the arrays.
    table[kMsgGetColorTable] = {OnTables<HostColorTableBlock, GetColorTable>, sizeof(uint64_t)};
    table[kMsgGetColorCount] = {OnTables<HostColorRequest, GetColorCount>, sizeof(HostColorRequest)};
    table[kMsgSetColorEntry] = {OnTables<HostColorRequest, SetColorEntry>, sizeof(HostColorRequest)};
    table[kMsgAddColor] = {OnTables<HostColorRequest, AddColor>, sizeof(HostColorRequest)};
    table[kMsgFindColor] = {OnTables<HostColorRequest, FindColorEntry>, sizeof(HostColorRequest)};
    table[kMsgGetBackgroundColor] = {BackgroundColor, 0};
    table[kMsgGetLineTypeEntry] = {OnTables<HostLineTypeRequest, GetLineTypeEntry>, sizeof(HostLineTypeRequest)};
    table[kMsgGetLineTypeTable] = {OnTables<HostLineTypeTableBlock, GetLineTypeTable>, sizeof(uint64_t)};
    table[kMsgGetLineTypeName] = {OnTables<HostLineTypeRequest, GetLineTypeName>, sizeof(HostLineTypeRequest)};
    table[kMsgGetLineTypeNames] = {OnTables<HostLineTypeNameBlock, GetLineTypeNames>, sizeof(uint64_t)};
    table[kMsgDefineLineType] = {OnTables<HostLineTypeRequest, DefineLineType>, sizeof(HostLineTypeRequest)};
    table[kMsgSetLineTypePattern] = {OnTables<HostLineTypeRequest, SetLineTypePattern>, sizeof(HostLineTypeRequest)};
    table[kMsgSetLineTypeName] = {OnTables<HostLineTypeRequest, SetLineTypeName>, sizeof(HostLineTypeRequest)};
    table[kMsgGetLineTypeCount] = {OnTables<HostLineTypeRequest, GetLineTypeCount>, sizeof(HostLineTypeRequest)};
    table[kMsgGetLineWidthEntry] = {OnTables<HostLineWidthRequest, GetLineWidthEntry>, sizeof(HostLineWidthRequest)};
    table[kMsgGetLineWidthTable] = {OnTables<HostLineWidthTableBlock, GetLineWidthTable>, sizeof(uint64_t)};
    table[kMsgSetLineWidthEntry] = {OnTables<HostLineWidthRequest, SetLineWidthEntry>, sizeof(HostLineWidthRequest)};
    table[kMsgLineWidthLookup2296] = {OnTables<HostLineWidthRequest, LookupLineWidth>, sizeof(HostLineWidthRequest)};
    table[kMsgFindLineWidth] = {OnTables<HostLineWidthRequest, FindLineWidth>, sizeof(HostLineWidthRequest)};
    table[kMsgGetLineWidthCount] = {OnTables<HostLineWidthRequest, GetLineWidthCount>, sizeof(HostLineWidthRequest)};
    table[kMsgDefaultStyle] = {DefaultStyle, 0};
}

}  // namespace hostsim
