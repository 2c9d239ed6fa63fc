// CJwPoint: the point element ("Ten" record) of the Jw_cad model. A point of pen style 100 carries
// a code, a rotation angle and a scale after its temporary flag.
#pragma once

#include "jw/jw_common_elem.h"

class CJwHeader;

// The pen style that marks a point with a code, angle and scale.
inline constexpr BYTE kJwCodedPointStyle = 100;

class CJwPoint : public CJwCommonElem {
    DECLARE_DYNCREATE(CJwPoint)
public:
    CJwPoint();
    explicit CJwPoint(int version);

    using CJwCommonElem::Load;
    using CJwCommonElem::Store;
    // 1, or 0 on a storing archive.
    int Load(CCustomArchive* archive, int formatFlag);
    // Point n of a JWC header's point table (entry n + 1, layer group 0, pen colour 2, temporary);
    // 1, or 0 without a header or for n outside 0 to 100.
    int FromJwcPoint(const CJwHeader* header, int n);
    // Common record, x, y, the temporary flag, and for pen style 100 code, angle and scale.
    int Store(CFile* file);

    int GetFormatFlag() const { return m_formatFlag; }
    double GetX() const { return m_x; }
    double GetY() const { return m_y; }
    void SetPosition(double x, double y) {
        m_x = x;
        m_y = y;
    }
    int GetTemporary() const { return m_temporary; }
    void SetTemporary(int temporary) { m_temporary = temporary; }
    int GetCode() const { return m_code; }
    void SetCode(int code) { m_code = code; }
    double GetAngle() const { return m_angle; }
    void SetAngle(double angle) { m_angle = angle; }
    double GetScale() const { return m_scale; }
    void SetScale(double scale) { m_scale = scale; }
    int GetSolidPointMark() const { return m_solidPointMark; }
    void SetSolidPointMark(int mark) { m_solidPointMark = mark; }

private:
    void LoadJwc(CCustomArchive& archive);

    int32_t m_formatFlag = kJwFormatJww;
    double m_x = 0;
    double m_y = 0;
    int32_t m_temporary = 0;
    int32_t m_code = 0;
    double m_angle = 0;
    double m_scale = 1.0;
    int32_t m_solidPointMark = 0;
};
