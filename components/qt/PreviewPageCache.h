#pragma once
// The print preview keeps pictures of each page at scales a power of two apart, the largest as
// large as a picture may be; a zoom step or a scroll then scales the picture of the zoom's scale
// (or of twice it at most) instead of playing the page's drawing commands (the report's chart
// with thousands of points) again. Each picture is kept once made, and the pictures of the
// scales next to the one shown are made ahead on another thread from a recording of the page's
// drawing, so that zooming in and out seldom waits for one. A page larger on the screen than a
// picture may be is drawn from a picture of the part the view shows, made for a few zoom steps.
// The printer and the PDF file still get the drawing commands. Call from the GUI thread.
class QPrintPreviewWidget;

namespace components {

// Keeps the pictures for the preview's pages from its next paintRequested on, for its life.
void CachePreviewPages(QPrintPreviewWidget& preview);

} // namespace components
