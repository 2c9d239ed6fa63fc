// CJwImageInfo: one image string taken apart (the text "^@BM" path or "^@BM%temp%" name, then up
// to six numbers: width, height, crop x, crop y, crop size, angle), and CImagePathSet, the
// target and temporary path of one linked image file of an export.
#pragma once

#include <afx.h>

class CJwImageInfo : public CObject {
public:
    CJwImageInfo() = default;
    ~CJwImageInfo() override = default;

    // 1 when the text is an image string, with the info filled from it (the numbers it lacks
    // take their defaults; the scale stays). A number that reads as 0
    // or is not finite keeps its default for width, height and crop size, and a crop corner or
    // angle that is not finite keeps 0, so that no placement becomes infinite.
    static int ParseImageString(CJwImageInfo& info, const CString& text);
    // The block scale of the string, as magnitudes.
    void SetScale(double x, double y);

    int32_t m_embedded = 0;
    CString m_path;
    double m_width = 100.0;
    double m_height = 100.0;
    double m_cropX = 0.0;
    double m_cropY = 0.0;
    double m_cropSize = 1.0;
    double m_angle = 0.0;
    double m_scaleX = 1.0;
    double m_scaleY = 1.0;
};

class CImagePathSet {
public:
    CImagePathSet() = default;
    CImagePathSet(const CString& target, const CString& temp) : m_target(target), m_temp(temp) {}

    CString m_target;
    CString m_temp;
};
