#include "components/qt/PreviewPageCache.h"

#include <QGraphicsEffect>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QImage>
#include <QPainter>
#include <QPicture>
#include <QPointer>
#include <QPrintPreviewWidget>
#include <QThreadPool>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <vector>

namespace components {

namespace {

// Pixels of one page's picture at most (32 MB), bytes of all the preview's pictures at most.
constexpr double kMaxPixels = 8e6;
constexpr qint64 kMaxBytes = qint64(128) << 20;

// A picture of the part of the page the view shows is made for this much more of it each way,
// at this many times the zoom: it serves a few zoom steps in and out.
constexpr double kRegionMargin = 1.2;
constexpr double kRegionHeadroom = 1.5;

// The page's drawing played from its recording (item coordinates) into a picture of `area` at
// `scale`; any thread.
QImage Render(const QByteArray& recording, const QRectF& area, double scale, QPainter::RenderHints hints)
{
    QImage picture((area.size() * scale).toSize().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QPicture drawing; // a copy of its own: a picture being played must not be shared
    drawing.setData(recording.constData(), static_cast<quint32>(recording.size()));
    QPainter painter(&picture);
    painter.setRenderHints(hints);
    painter.scale(picture.width() / area.width(), picture.height() / area.height());
    painter.translate(-area.topLeft());
    painter.drawPicture(QPointF(0, 0), drawing);
    return picture;
}

class PagePicture;

// The pictures of one preview's pages; the pages drawn longest ago give theirs up first.
class PagePictures : public QObject {
public:
    explicit PagePictures(QPrintPreviewWidget& preview) : QObject(&preview) {}
    // Pictures still being made ahead are finished before the preview goes: they draw text,
    // which must not outlive the application's fonts.
    ~PagePictures() override { ahead_.waitForDone(); }
    void Attach(QGraphicsScene& scene);
    void MakeAhead(std::function<void()> make) { ahead_.start(std::move(make)); }
    void Made(const PagePicture& page);
    quint64 Tick() { return ++clock_; }

private:
    std::vector<QPointer<PagePicture>> pages_;
    quint64 clock_ = 0;
    QThreadPool ahead_;
};

// Draws its page item from pictures of the page at scales a power of two apart, the largest as
// large as a picture may be: a zoom is drawn from the picture of its scale or of twice it at
// most. Each picture is kept once made, so that zooming in and out plays the page's drawing
// commands once for each scale. The pictures of the scales next to the one drawn are made ahead
// on another thread from a recording of the page's drawing; a picture needed before it is ready
// is waited for, one not begun is made at once.
class PagePicture : public QGraphicsEffect {
public:
    explicit PagePicture(PagePictures& pictures) : pictures_(&pictures) {}
    qint64 Bytes() const
    {
        qint64 bytes = 0;
        for (const auto& [level, picture] : levels_)
            bytes += picture.sizeInBytes();
        return bytes + region_.picture.sizeInBytes();
    }
    quint64 LastDrawn() const { return lastDrawn_; }
    void Drop()
    {
        levels_.clear();
        region_ = {};
    }

protected:
    void draw(QPainter* painter) override;
    void sourceChanged(ChangeFlags flags) override
    {
        if (flags & SourceInvalidated)
            Forget();
    }

private:
    struct Ahead {
        int level = 0;
        std::shared_future<QImage> picture;
    };
    // A picture of part of the page at a scale above the largest picture's.
    struct Region {
        QRectF area;
        double scale = 0;
        QImage picture;
    };

    void Forget();
    // The picture of `level`: kept, made ahead (waited for) or made now.
    const QImage& Picture(const QRectF& page, int level, double largest);
    void Keep(int level, QImage picture);
    // Takes in the picture made ahead once it is ready, then begins the next missing level's: the
    // neighbour the zoom `scale` is nearer to, the other neighbour, then the larger ones.
    void MakeAhead(const QRectF& page, double scale, int level, double largest);
    // Draws the part of the page the view shows from a picture of it made for a few zoom steps
    // in and out, made anew when the view leaves it; false when such a picture would be too
    // large.
    bool DrawRegion(QPainter& painter, const QRectF& page, double scale, double largest);

    QPointer<PagePictures> pictures_;
    // Level n holds the picture at the largest scale / 2^n.
    std::map<int, QImage> levels_;
    Region region_;
    QByteArray recording_;
    Ahead ahead_;
    QPainter::RenderHints hints_;
    quint64 lastDrawn_ = 0;
};

bool PagePicture::DrawRegion(QPainter& painter, const QRectF& page, double scale, double largest)
{
    const QRectF visible = painter.worldTransform().inverted().mapRect(QRectF(painter.viewport())) & page;
    const bool shown = scale <= region_.scale * 1.001 && scale >= region_.scale / 2 &&
                       region_.area.adjusted(-0.5, -0.5, 0.5, 0.5).contains(visible);
    if (!shown) {
        const double at = std::max(scale * kRegionHeadroom, largest);
        const QSizeF size = visible.size() * kRegionMargin;
        const QRectF area = QRectF(visible.center() - QPointF(size.width() / 2, size.height() / 2), size) & page;
        if (area.isEmpty() || area.width() * area.height() * at * at > kMaxPixels)
            return false;
        region_ = {area, at, Render(recording_, area, at, hints_)};
        pictures_->Made(*this);
    }
    lastDrawn_ = pictures_->Tick();
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(region_.area, region_.picture);
    painter.restore();
    return true;
}

void PagePicture::Forget()
{
    Drop();
    recording_.clear();
    ahead_ = {}; // what is being made is thrown away
}

const QImage& PagePicture::Picture(const QRectF& page, int level, double largest)
{
    if (!levels_.contains(level)) {
        const bool ahead = ahead_.picture.valid() && ahead_.level == level;
        Keep(level, ahead ? ahead_.picture.get() : Render(recording_, page, std::ldexp(largest, -level), hints_));
        if (ahead)
            ahead_ = {};
    }
    return levels_[level];
}

void PagePicture::Keep(int level, QImage picture)
{
    levels_[level] = std::move(picture);
    pictures_->Made(*this);
}

void PagePicture::MakeAhead(const QRectF& page, double scale, int level, double largest)
{
    using namespace std::chrono_literals;
    if (ahead_.picture.valid() && ahead_.picture.wait_for(0s) == std::future_status::ready) {
        Keep(ahead_.level, ahead_.picture.get());
        ahead_ = {};
    }
    if (ahead_.picture.valid())
        return;
    const bool nearerLarger = std::log2(std::ldexp(largest, -level) / scale) < 0.5;
    std::vector<int> next = {nearerLarger ? level - 1 : level + 1, nearerLarger ? level + 1 : level - 1};
    for (int larger = level - 2; larger >= 0; --larger)
        next.push_back(larger);
    for (const int n : next) {
        if (n < 0 || levels_.contains(n) || std::ldexp(largest, -n) * page.width() < 1)
            continue;
        auto make = std::make_shared<std::packaged_task<QImage()>>(
            [recording = recording_, page, scale = std::ldexp(largest, -n), hints = hints_] {
                return Render(recording, page, scale, hints);
            });
        ahead_ = {n, make->get_future().share()};
        pictures_->MakeAhead([make] { (*make)(); });
        return;
    }
}

void PagePicture::draw(QPainter* painter)
{
    const QRectF page = sourceBoundingRect(Qt::LogicalCoordinates);
    const QTransform& transform = painter->worldTransform();
    const double scale =
        std::sqrt(std::abs(transform.determinant())) * painter->device()->devicePixelRatio();
    const double largest = std::sqrt(kMaxPixels / (page.width() * page.height()));
    if (transform.isRotating() || !pictures_) {
        drawSource(painter);
        return;
    }
    if (hints_ != painter->renderHints()) {
        hints_ = painter->renderHints();
        Drop();
        ahead_ = {};
    }
    if (recording_.isEmpty()) {
        QPicture recording;
        QPainter recorder(&recording);
        drawSource(&recorder);
        recorder.end();
        recording_ = QByteArray(recording.data(), static_cast<qsizetype>(recording.size()));
    }
    if (scale > largest) {
        if (!DrawRegion(*painter, page, scale, largest))
            drawSource(painter);
        return;
    }
    const int level = static_cast<int>(std::floor(std::log2(largest / scale)));
    const QImage& picture = Picture(page, level, largest);
    lastDrawn_ = pictures_->Tick();
    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawImage(page, picture);
    painter->restore();
    MakeAhead(page, scale, level, largest);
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
