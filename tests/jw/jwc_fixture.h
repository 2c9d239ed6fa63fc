// Small JWC drawings written field by field: the fixed-layout header with its texts, comma lists,
// point table, text kinds, group scales and flag tables, then whatever records, text block and
// name tables a test appends. Also the import of such bytes into the substitute host.
#pragma once

#include <afx.h>

#include <array>
#include <string>

#include "conversion/jw_data_analysis.h"
#include "jw_test_support.h"

namespace jwtest {

// The JWC header. Every field starts as a new header holds it; a test changes what it needs.
struct JwcHeaderFields {
    std::string identification = "jw_cad(c)data";
    char scaleMarker = 'f';  // byte 22: 'f' for float group scales
    std::string memo;
    std::string text;
    std::string firstList;
    std::string secondList;
    std::string thirdList;
    std::array<float, 101> pointX{};
    std::array<float, 101> pointY{};
    std::array<BYTE, 101> pointLayers{};
    std::array<WORD, 11> kindColour{};
    std::array<WORD, 11> kindWidth{10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10};
    std::array<WORD, 11> kindHeight{10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10};
    std::array<WORD, 11> kindSpacing{};
    std::array<float, 16> floatScales{1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    std::array<WORD, 16> wordScales{1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    std::array<BYTE, 16> groupSecond{};
    std::array<BYTE, 256> layerSecond{};
    std::array<BYTE, 16> groupShown{};
    std::array<BYTE, 256> layerShown{};
    std::array<BYTE, 16> groupWriteLayer{};
};

// A text in a field of fixed width, padded with zero bytes (cut to the width).
inline void FixedText(ByteBuilder& out, const std::string& text, size_t width) {
    for (size_t i = 0; i < width; ++i) out.Byte(i < text.size() ? BYTE(text[i]) : 0);
}

class JwcFixture {
public:
    explicit JwcFixture(const JwcHeaderFields& h = JwcHeaderFields()) {
        std::string identification = h.identification;
        identification.resize(40, '\0');
        identification[22] = h.scaleMarker;
        FixedText(m_out, identification, 40);
        FixedText(m_out, h.memo, 64);
        FixedText(m_out, h.text, 96);
        FixedText(m_out, h.firstList, 200);
        FixedText(m_out, h.secondList, 200);
        FixedText(m_out, h.thirdList, 200);
        for (float x : h.pointX) m_out.Float(x);
        for (float y : h.pointY) m_out.Float(y);
        for (BYTE b : h.pointLayers) m_out.Byte(b);
        for (const auto* table : {&h.kindColour, &h.kindWidth, &h.kindHeight, &h.kindSpacing}) {
            for (WORD w : *table) m_out.Word(w);
        }
        if (h.scaleMarker == 'f') {
            for (float s : h.floatScales) m_out.Float(s);
        } else {
            for (WORD s : h.wordScales) m_out.Word(s);
        }
        for (BYTE b : h.groupSecond) m_out.Byte(b);
        for (BYTE b : h.layerSecond) m_out.Byte(b);
        for (BYTE b : h.groupShown) m_out.Byte(b);
        for (BYTE b : h.layerShown) m_out.Byte(b);
        for (BYTE b : h.groupWriteLayer) m_out.Byte(b);
        m_headerSize = m_out.Size();
    }

    // 22 bytes: 4 floats, pen style, pen colour, layer byte, a BYTE and a WORD not used.
    JwcFixture& Line(float x1, float y1, float x2, float y2, BYTE colour = 1, BYTE layerByte = 0, BYTE style = 1) {
        m_out.Float(x1).Float(y1).Float(x2).Float(y2).Byte(style).Byte(colour).Byte(layerByte).Byte(0).Word(0);
        return *this;
    }
    // 32 bytes: centre, radius, flatness in 1/10000, three 16.16 angles in degrees, pen style,
    // pen colour, layer byte and three BYTEs not used.
    JwcFixture& Arc(float cx, float cy, float r, WORD flatness, DWORD start, DWORD end, DWORD tilt = 0, BYTE colour = 1,
                    BYTE layerByte = 0) {
        m_out.Float(cx).Float(cy).Float(r).Word(flatness).Dword(start).Dword(end).Dword(tilt);
        m_out.Byte(1).Byte(colour).Byte(layerByte).Byte(0).Byte(0).Byte(0);
        return *this;
    }
    // 20 bytes: base line, position in the text block, a WORD not used, text kind, layer byte and
    // direction word.
    JwcFixture& Text(float x1, float y1, float x2, float y2, WORD position, BYTE kind = 0, BYTE layerByte = 0,
                     WORD direction = 0) {
        m_out.Float(x1).Float(y1).Float(x2).Float(y2).Word(position).Word(0).Byte(kind).Byte(layerByte);
        m_out.Word(direction);
        return *this;
    }
    // 12 bytes: position, layer byte, pen colour, a WORD not used.
    JwcFixture& Point(float x, float y, BYTE colour = 1, BYTE layerByte = 0) {
        m_out.Float(x).Float(y).Byte(layerByte).Byte(colour).Word(0);
        return *this;
    }
    JwcFixture& Raw(const std::string& bytes) {
        m_out.Text(bytes);
        return *this;
    }
    // The two name tables: 256 layer names of 8 bytes, then 16 group names of 16 bytes.
    JwcFixture& Names(const std::array<std::string, 256>& layers = {}, const std::array<std::string, 16>& groups = {}) {
        for (const std::string& name : layers) FixedText(m_out, name, 8);
        for (const std::string& name : groups) FixedText(m_out, name, 16);
        return *this;
    }

    const Bytes& Get() const { return m_out.Get(); }
    size_t HeaderSize() const { return m_headerSize; }

private:
    ByteBuilder m_out;
    size_t m_headerSize = 0;
};

// Reads JWC bytes into the substitute host as the import run does; 101 after an archive failure,
// else 1.
inline int ImportJwcBytes(const Bytes& bytes) {
    return ReadLikeTheRun(bytes, [](CCustomArchive& archive) {
        auto reader = std::make_unique<CJwcDataAnalysis>();
        reader->Read(archive);
        return 1;
    });
}

}  // namespace jwtest
