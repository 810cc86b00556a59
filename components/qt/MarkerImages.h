#pragma once
// The marker pictures: our own 16×16 images of the marker dialog's image list, the tint with a
// trace's colour, and the frame icon of a marker made of them. White in a picture takes the
// tint and is the transparent colour (read from the pixel at (0, 6)); the light grey figures
// take the tint darkened; black stays black. GUI thread only.
//
// Image numbers: 0 … 6 the modes free, fixed, minimum, maximum and the differences fixed,
// minimum, maximum; 7 … 13 the same when selected (bold); 14/15, 16/17, 18/19 the base and the
// overlay of the difference modes fixed, minimum, maximum on a marker's icon; 20 the head of a
// group; 21 the trace swatch.
#include "components/core/MarkerFace.h"

#include <QImage>
#include <QPixmap>

#include <vector>

namespace components {

inline constexpr int MarkerImageCount = 22;

// Each red, green and blue byte c of every pixel becomes c · k >> 8, with k the colour's byte
// of the same channel.
void TintBitmap(QImage& bitmap, TColor color);

const std::vector<QImage>& MarkerImageList();

// A picture of the list tinted, with its transparent colour cleared.
QImage TintedMarkerImage(int index, TColor color);

// The frame icon: the base picture tinted, the overlay (if any) tinted and drawn over it.
QPixmap MarkerIconPixmap(const MarkerIconPicture& picture);

} // namespace components
