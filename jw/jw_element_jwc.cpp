// The JWC coordinate mapping: JWC drawings keep their coordinates in paper units from the paper's
// corner; the host takes them multiplied by the JWC unit and centred on the paper.
#include "jw/jw_arc.h"
#include "jw/jw_element.h"
#include "jw/jw_line.h"
#include "jw/jw_point.h"
#include "jw/jw_string.h"

GeoPoint CJwElement::MapJwcPoint(GeoPoint point) const {
    return {point.x * m_jwcUnit - m_jwcPaperWidth / 2, point.y * m_jwcUnit - m_jwcPaperHeight / 2};
}

double CJwElement::MapJwcLength(double length) const { return length * m_jwcUnit; }

void CJwElement::MapJwcCircle(CJwDiameter* circle) const {
    if (circle == nullptr) return;
    const GeoPoint centre = MapJwcPoint({circle->GetCentreX(), circle->GetCentreY()});
    circle->SetCentre(centre.x, centre.y);
    circle->SetRadius(MapJwcLength(circle->GetRadius()));
}

void CJwElement::MapJwcTwoPoints(CJwLine* line) const {
    if (line == nullptr) return;
    const GeoPoint start = MapJwcPoint({line->GetStartX(), line->GetStartY()});
    const GeoPoint end = MapJwcPoint({line->GetEndX(), line->GetEndY()});
    line->SetStart(start.x, start.y);
    line->SetEnd(end.x, end.y);
}

void CJwElement::MapJwcTwoPoints(CJwEllipse* ellipse) const {
    if (ellipse == nullptr) return;
    const GeoPoint centre = MapJwcPoint({ellipse->GetCentreX(), ellipse->GetCentreY()});
    const GeoPoint axisEnd = MapJwcPoint({ellipse->GetAxisEndX(), ellipse->GetAxisEndY()});
    ellipse->SetCentre(centre.x, centre.y);
    ellipse->SetAxisEnd(axisEnd.x, axisEnd.y);
}

void CJwElement::MapJwcText(CJwString* text) const {
    if (text == nullptr) return;
    const GeoPoint start = MapJwcPoint({text->GetStartX(), text->GetStartY()});
    const GeoPoint end = MapJwcPoint({text->GetEndX(), text->GetEndY()});
    const GeoPoint origin = MapJwcPoint({text->GetOriginX(), text->GetOriginY()});
    text->SetStart(start.x, start.y);
    text->SetEnd(end.x, end.y);
    text->SetOrigin(origin.x, origin.y);
}

void CJwElement::MapJwcPointElement(CJwPoint* point) const {
    if (point == nullptr) return;
    const GeoPoint mapped = MapJwcPoint({point->GetX(), point->GetY()});
    point->SetPosition(mapped.x, mapped.y);
}
