#pragma once
// The print preview keeps pictures of each page at scales a power of two apart, the largest as
// large as a picture may be; a zoom step or a scroll then scales the picture of the zoom's scale
// (or of twice it at most) instead of playing the page's drawing commands (the report's chart
// with thousands of points) again. A picture is made when a zoom first needs its scale and kept
// with the page, so zooming in and out again makes none; a page larger on the screen than a
// picture may be is drawn directly. The printer and the PDF file still get the drawing commands.
// GUI thread only.
class QPrintPreviewWidget;

namespace components {

// Keeps the pictures for the preview's pages from its next paintRequested on, for its life.
void CachePreviewPages(QPrintPreviewWidget& preview);

} // namespace components
