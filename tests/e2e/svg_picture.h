// An SVG drawn as a viewer draws it: rsvg-convert renders the file into a PNG, stb_image decodes
// it, and the picture answers whether something is drawn near a point of the drawing.
#pragma once

#include <sys/wait.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#include <stb/stb_image.h>

#include "file_bytes.h"

namespace svg_picture {

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgb;
    double left = 0, top = 0, viewWidth = 1, viewHeight = 1;  // the SVG's view box
    std::string error;

    // The pixel of a drawing point (y up).
    bool PixelOf(double x, double y, int& px, int& py) const {
        px = static_cast<int>(std::floor((x - left) / viewWidth * width));
        py = static_cast<int>(std::floor((-y - top) / viewHeight * height));
        return px >= 0 && py >= 0 && px < width && py < height;
    }
    bool IsBackground(int px, int py, int background) const {
        const unsigned char* p = &rgb[(static_cast<size_t>(py) * width + px) * 3];
        return std::abs(p[0] - background) < 40 && std::abs(p[1] - background) < 40 && std::abs(p[2] - background) < 40;
    }
    // Something other than the background within `reach` pixels of the drawing point.
    bool DrawnNear(double x, double y, int background, int reach = 2) const {
        int px = 0, py = 0;
        if (!PixelOf(x, y, px, py)) {
            return false;
        }
        for (int dy = -reach; dy <= reach; ++dy) {
            for (int dx = -reach; dx <= reach; ++dx) {
                const int qx = px + dx, qy = py + dy;
                if (qx >= 0 && qy >= 0 && qx < width && qy < height && !IsBackground(qx, qy, background)) {
                    return true;
                }
            }
        }
        return false;
    }
};

// Renders the SVG file at `pixelWidth` and reads the PNG back; `error` says what failed.
inline Picture Render(const std::string& svgPath, int pixelWidth) {
    Picture picture;
    const std::string svg = file_bytes::ReadFile(svgPath);
    const size_t box = svg.find("viewBox=\"");
    if (box == std::string::npos || std::sscanf(svg.c_str() + box + 9, "%lf %lf %lf %lf", &picture.left, &picture.top,
                                                &picture.viewWidth, &picture.viewHeight) != 4) {
        picture.error = "no view box in " + svgPath;
        return picture;
    }
    const std::string png = svgPath + ".png";
    const std::string command = "rsvg-convert -w " + std::to_string(pixelWidth) + " -o '" + png + "' '" + svgPath + "'";
    const int status = std::system(command.c_str());
    if (status != 0) {
        picture.error = "rsvg-convert failed (scripts/setup installs librsvg2-bin): " + command;
        return picture;
    }
    int channels = 0;
    unsigned char* pixels = stbi_load(png.c_str(), &picture.width, &picture.height, &channels, 3);
    if (!pixels) {
        picture.error = "cannot decode " + png;
        return picture;
    }
    picture.rgb.assign(pixels, pixels + static_cast<size_t>(picture.width) * picture.height * 3);
    stbi_image_free(pixels);
    std::remove(png.c_str());
    return picture;
}

}  // namespace svg_picture
