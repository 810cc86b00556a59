#pragma once
// The print preview draws its pages from pictures instead of playing the page's drawing commands
// (the report's chart with thousands of points) at each zoom step or scroll. Pictures of the part
// in view at the zooms of the steps next to the one shown are made ahead on other threads from a
// recording of the page's drawing, and a step landing on one draws it pixel for pixel. Otherwise
// the page is drawn scaled from pictures of the whole page at scales a power of two apart, the
// largest as large as a picture may be, and above it from pictures of the part in view at scales
// a step of 1.5 apart; these are kept once made, and those next to the zoom's are made ahead too.
// A zoom step never waits for a picture: while the one of its scale is being made, the page is
// drawn from the nearest picture kept, and drawn again when it comes. The printer and the PDF
// file still get the drawing commands. When the preview closes (is hidden) or goes, its pictures
// and the pictures being made are given up; the heap's free memory goes back to the system once
// no preview has been open for kPreviewMemoryWait. Call from the GUI thread.
#include <chrono>
#include <functional>

class QPrintPreviewWidget;

namespace components {

// Given back at once, the heap's memory would be handed out anew, page by page, to a preview
// opened soon after: its first zoom steps would wait for it.
inline constexpr std::chrono::seconds kPreviewMemoryWait{10};

// Keeps the pictures for the preview's pages from its next paintRequested on, for its life.
void CachePreviewPages(QPrintPreviewWidget& preview);

// What the page pictures of a preview given to CachePreviewPages have cost its window's thread:
// the pictures it drew itself (a page's first among them), the draws of a page that scaled a
// picture to the zoom, and the pictures being made on other threads; the pictures asked for and
// given up before they were begun (their zoom or view left); and the bytes of the pictures it
// keeps.
struct PreviewPictureWork {
    int drawnHere = 0;
    int drawnScaled = 0;
    int beingMade = 0;
    int givenUp = 0;
    long long bytesKept = 0;
};
PreviewPictureWork PreviewPicturesWork(const QPrintPreviewWidget& preview);

// What gives the heap's free memory back once the previews have been closed for `wait`
// (platform::ReturnFreeMemory and kPreviewMemoryWait unless set). Set anew, a return that is due
// waits `wait` from then.
void SetPreviewMemoryReturn(std::function<void()> giveBack, std::chrono::milliseconds wait);

} // namespace components
