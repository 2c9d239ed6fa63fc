// JwExportConverter: turns one host entity into one Jw_cad element record and writes it to the
// JWW file being exported. The element writer creates the element of the kind it has chosen and
// hands it over with the entity's record; the converter fills the common attributes (layer
// through the layer table, pen colour, width and line type through the pen tables), applies the
// drawing-frame and markup rules, scales the geometry into the units of the element's JW layer
// group and stores the record. It holds no state of its own besides three borrowed references.
#pragma once

#include <afx.h>

#include <cstdint>

class CJwCommonElem;
class CJwHeader;
class CJwLayer;
class PenConversionTable;

class JwExportConverter {
public:
    // What ConvertAndWrite converts and what the store writes.
    enum WriteMode {
        kWriteWhole = 0,          // attributes and geometry; the whole record
        kWriteAttributes = 1,     // attributes, no line or point geometry; a dimension writes
                                  // its common record
        kWriteAuxiliaryFlag = 2,  // nothing converted; a dimension writes its auxiliary-parts flag
        kWriteAsHeld = 3,         // nothing converted; the record as the element holds it
    };

    // What a drawing-frame or markup rule says of an entity on a special layer.
    enum LayerRule {
        kNotWritten = 0,
        kOwnLayer = 1,
        kTargetLayer = 2,
    };

    JwExportConverter() = default;

    // The header, layer table and pen tables of the export run, borrowed for the run; a null
    // argument leaves the reference held before. The drawing scale and size mode that texts need
    // are asked again at the run's first text.
    void SetReferences(CJwHeader* header, CJwLayer* layers, PenConversionTable* pens);
    CJwHeader* GetHeader() const { return m_header; }
    CJwLayer* GetLayerTable() const { return m_layers; }
    PenConversionTable* GetPenTable() const { return m_pens; }

    // Fills the element's group (when group is not 0), JW layer group and layer, pen colour,
    // width and style from a 32-byte host entity header. For a host layer of 256 and more the
    // entity goes to TARGETLAYEROFMAXOVER and ratio receives the ratio of the two host group
    // scales; otherwise ratio is left alone.
    void ConvertAttributes(CFile& file, CJwCommonElem& element, const void* hostHeader, int group, double& ratio);

    // Converts a host entity record into the element (by mode) and writes it with the element's
    // store. 1 when a record or a piece of one was handed to a store, 0 for an entity type or
    // JW kind that is not handled (nothing written). Composites, groups and symbol references
    // are written as the element's kind says (dimension, solid, block insert or definition), so
    // the caller sets the kind of the element it made. For a solid, the record is the host's own
    // (the entity handle): the layer of its first member is taken.
    int ConvertAndWrite(CFile& file, CJwCommonElem& element, const void* record, int group, int mode);

    // Whether a host text, written as ConvertAndWrite writes it, is read back by the import: the
    // origin the import gives its start lies within the coordinate limit. Where the JW alignment
    // written is not the host's (codes 10 and 11) or the text has an offset, the start is moved
    // by more than the host's origin shows; any other text's start gives back the host's origin,
    // and is not measured again. Nothing is written.
    bool ReadsTextBackInRange(CFile& file, const void* record, int version);

    // kNotWritten, kOwnLayer or kTargetLayer for an entity on a host layer, by the rules
    // CONVERTDRAWFRAMEMODE (layer 1024) and CONVERTMARKUPMODE (layer group 66).
    int ApplyDrawFrameRule(int hostLayer) const;
    int ApplyMarkupRule(int hostLayer) const;
    // 1 when the host layer is shown in the current drawing; 0 when hidden or unreadable.
    int IsLayerShown(int hostLayer) const;

private:
    // The element's attributes from the record's header (by mode), the drawing-frame and markup
    // rules applied; the divisor that takes the record's lengths into the element's JW units.
    double Prepare(CFile& file, CJwCommonElem& element, const void* record, int group, int mode);
    // The text with its lengths as the host keeps them (paper sizes where its flag says so).
    void StoredTextLengths(const void* record, void* out);
    bool IsAuxiliaryPenColour(int jwColour) const;

    CJwHeader* m_header = nullptr;
    CJwLayer* m_layers = nullptr;
    PenConversionTable* m_pens = nullptr;
    double m_textScale = 0.0;  // the drawing scale of the run, asked at its first text (0: not yet)
    int32_t m_sizeMode = 0;
    // The host scale of each layer group (and of the layers beyond them), asked at the first text
    // on the group (0: not yet).
    double m_textGroupScales[68] = {};
};
