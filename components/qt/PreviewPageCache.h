#pragma once
// The print preview keeps pictures of each page at scales a power of two apart, the largest as
// large as a picture may be; a zoom step or a scroll then scales the picture of the zoom's scale
// (or of twice it at most) instead of playing the page's drawing commands (the report's chart
// with thousands of points) again. Above the largest, the part of the page in view is drawn from
// pictures of that part at scales a step of 1.5 apart. Each picture is kept once made, and the
// pictures of the scales next to the one shown are made ahead on other threads from a recording
// of the page's drawing. A zoom step never waits for a picture: while the one of its scale is
// being made, the page is drawn from the nearest picture kept, and drawn again when it comes.
// The printer and the PDF file still get the drawing commands. Call from the GUI thread.
class QPrintPreviewWidget;

namespace components {

// Keeps the pictures for the preview's pages from its next paintRequested on, for its life.
void CachePreviewPages(QPrintPreviewWidget& preview);

// What the page pictures of a preview given to CachePreviewPages have cost its window's thread:
// the pictures it drew itself (a page's first among them), and those being made on other threads.
struct PreviewPictureWork {
    int drawnHere = 0;
    int beingMade = 0;
};
PreviewPictureWork PreviewPicturesWork(const QPrintPreviewWidget& preview);

} // namespace components
