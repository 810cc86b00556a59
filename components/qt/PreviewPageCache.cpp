#include "components/qt/PreviewPageCache.h"

#include <QGraphicsEffect>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QPrintPreviewWidget>

#include <algorithm>
#include <cmath>
#include <vector>

namespace components {

namespace {

// A picture at this many times the zoom it is made at serves four zoom steps in.
constexpr double kHeadroom = 1.5;
// Pixels of one page's picture at most (32 MB), bytes of all the preview's pictures at most.
constexpr double kMaxPixels = 8e6;
constexpr qint64 kMaxBytes = qint64(128) << 20;

class PagePicture;

// The pictures of one preview's pages; the pages drawn longest ago give theirs up first.
class PagePictures : public QObject {
public:
    explicit PagePictures(QPrintPreviewWidget& preview) : QObject(&preview) {}
    void Attach(QGraphicsScene& scene);
    void Made(const PagePicture& page);
    quint64 Tick() { return ++clock_; }

private:
    std::vector<QPointer<PagePicture>> pages_;
    quint64 clock_ = 0;
};

// Draws its page item from the page's picture, made anew when the zoom leaves its range.
class PagePicture : public QGraphicsEffect {
public:
    explicit PagePicture(PagePictures& pictures) : pictures_(&pictures) {}
    qint64 Bytes() const { return picture_.sizeInBytes(); }
    quint64 LastDrawn() const { return lastDrawn_; }
    void Drop() { picture_ = QImage(); }

protected:
    void draw(QPainter* painter) override;
    void sourceChanged(ChangeFlags flags) override
    {
        if (flags & SourceInvalidated)
            Drop();
    }

private:
    void Make(const QRectF& page, double scale, QPainter::RenderHints hints);

    QPointer<PagePictures> pictures_;
    QImage picture_;
    quint64 lastDrawn_ = 0;
};

void PagePicture::draw(QPainter* painter)
{
    const QRectF page = sourceBoundingRect(Qt::LogicalCoordinates);
    const QTransform& transform = painter->worldTransform();
    const double scale =
        std::sqrt(std::abs(transform.determinant())) * painter->device()->devicePixelRatio();
    const double largest = std::sqrt(kMaxPixels / (page.width() * page.height()));
    if (transform.isRotating() || scale > largest || !pictures_) {
        drawSource(painter);
        return;
    }
    const double made = picture_.isNull() ? 0 : picture_.width() / page.width();
    if (scale > made * 1.001 || scale < made / 2)
        Make(page, std::min(scale * kHeadroom, largest), painter->renderHints());
    lastDrawn_ = pictures_->Tick();
    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawImage(page, picture_);
    painter->restore();
}

void PagePicture::Make(const QRectF& page, double scale, QPainter::RenderHints hints)
{
    picture_ = QImage((page.size() * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
    picture_.fill(Qt::transparent);
    QPainter painter(&picture_);
    painter.setRenderHints(hints);
    painter.scale(picture_.width() / page.width(), picture_.height() / page.height());
    painter.translate(-page.topLeft());
    drawSource(&painter);
    painter.end();
    pictures_->Made(*this);
}

void PagePictures::Attach(QGraphicsScene& scene)
{
    std::erase_if(pages_, [](const QPointer<PagePicture>& page) { return page.isNull(); });
    for (QGraphicsItem* item : scene.items()) {
        if (item->graphicsEffect())
            continue;
        auto* page = new PagePicture(*this);
        item->setCacheMode(QGraphicsItem::NoCache); // the picture is the cache
        item->setGraphicsEffect(page);
        pages_.emplace_back(page);
    }
}

void PagePictures::Made(const PagePicture& made)
{
    std::vector<PagePicture*> pages;
    qint64 bytes = 0;
    for (const QPointer<PagePicture>& page : pages_)
        if (page && page->Bytes() > 0) {
            pages.push_back(page);
            bytes += page->Bytes();
        }
    std::sort(pages.begin(), pages.end(), [](const PagePicture* a, const PagePicture* b) {
        return a->LastDrawn() < b->LastDrawn();
    });
    for (PagePicture* page : pages) {
        if (bytes <= kMaxBytes)
            break;
        if (page == &made)
            continue;
        bytes -= page->Bytes();
        page->Drop();
    }
}

} // namespace

void CachePreviewPages(QPrintPreviewWidget& preview)
{
    auto* view = preview.findChild<QGraphicsView*>();
    if (!view || !view->scene())
        return;
    auto* pictures = new PagePictures(preview);
    QObject::connect(&preview, &QPrintPreviewWidget::previewChanged, pictures,
                     [pictures, scene = view->scene()] { pictures->Attach(*scene); });
}

} // namespace components
