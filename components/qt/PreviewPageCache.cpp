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
#include <map>
#include <vector>

namespace components {

namespace {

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

// Draws its page item from pictures of the page at scales a power of two apart, the largest as
// large as a picture may be: a zoom is drawn from the picture of its scale or of twice it at
// most. Each picture is made when a zoom first needs it and kept, so that zooming in and out
// plays the page's drawing commands once for each scale.
class PagePicture : public QGraphicsEffect {
public:
    explicit PagePicture(PagePictures& pictures) : pictures_(&pictures) {}
    qint64 Bytes() const
    {
        qint64 bytes = 0;
        for (const auto& [level, picture] : levels_)
            bytes += picture.sizeInBytes();
        return bytes;
    }
    quint64 LastDrawn() const { return lastDrawn_; }
    void Drop() { levels_.clear(); }

protected:
    void draw(QPainter* painter) override;
    void sourceChanged(ChangeFlags flags) override
    {
        if (flags & SourceInvalidated)
            Drop();
    }

private:
    QImage Make(const QRectF& page, double scale);

    QPointer<PagePictures> pictures_;
    // Level n holds the picture at the largest scale / 2^n.
    std::map<int, QImage> levels_;
    QPainter::RenderHints hints_;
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
    if (hints_ != painter->renderHints()) {
        hints_ = painter->renderHints();
        Drop();
    }
    const int level = static_cast<int>(std::floor(std::log2(largest / scale)));
    auto [at, made] = levels_.try_emplace(level);
    if (made) {
        at->second = Make(page, std::ldexp(largest, -level));
        pictures_->Made(*this);
    }
    lastDrawn_ = pictures_->Tick();
    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawImage(page, at->second);
    painter->restore();
}

QImage PagePicture::Make(const QRectF& page, double scale)
{
    QImage picture((page.size() * scale).toSize().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHints(hints_);
    painter.scale(picture.width() / page.width(), picture.height() / page.height());
    painter.translate(-page.topLeft());
    drawSource(&painter);
    return picture;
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
