#pragma once
// The print preview keeps each page as a picture made at the zoom it was drawn at, with room for
// a few zoom steps in; a zoom step or a scroll then scales that picture instead of playing the
// page's drawing commands (the report's chart with thousands of points) again. A page's picture
// is made anew when the zoom goes past its resolution or under half of it; a page larger on the
// screen than a picture may be is drawn directly. The printer and the PDF file still get the
// drawing commands. GUI thread only.
class QPrintPreviewWidget;

namespace components {

// Keeps the pictures for the preview's pages from its next paintRequested on, for its life.
void CachePreviewPages(QPrintPreviewWidget& preview);

} // namespace components
