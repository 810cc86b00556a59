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
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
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

// Above the largest page picture, the part in view is drawn from pictures at the largest
// picture's scale times a power of this step; each holds the part a view shows at the step's
// lower scale, this much more each way, and so serves every zoom of its step.
constexpr double kRegionStep = 1.5;
constexpr double kRegionMargin = 1.2;

// Pictures made ahead at once for a page, the one being waited for among them.
constexpr size_t kMaking = 2;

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
    // Makes a picture on another thread; `page` hears of it on this one when it is made.
    void MakeAhead(std::function<void()> make, QPointer<PagePicture> page);
    void Made(const PagePicture& page);
    void DrawnHere() { ++drawnHere_; }
    quint64 Tick() { return ++clock_; }
    PreviewPictureWork Work() const { return {drawnHere_, beingMade_.load()}; }

private:
    std::vector<QPointer<PagePicture>> pages_;
    quint64 clock_ = 0;
    int drawnHere_ = 0;
    std::atomic<int> beingMade_ = 0;
    QThreadPool ahead_;
};

// Draws its page item from pictures of the page. Each picture has a key: n ≥ 0 the whole page at
// the largest scale / 2^n, -k a part of it at the largest scale × kRegionStep^k. A zoom is drawn
// from the picture of its key, which is kept once made, so that zooming in and out plays the
// page's drawing commands once for each scale. The pictures of the keys next to the one drawn
// are made ahead on other threads from a recording of the page's drawing; while the one a zoom
// needs is being made, the zoom is drawn from the kept picture nearest in scale that holds the
// part in view, and again when it comes. Only a draw with no picture kept (a page's first) makes
// its picture at once.
class PagePicture : public QGraphicsEffect {
public:
    PagePicture(PagePictures& pictures, QGraphicsItem& item) : pictures_(&pictures), item_(&item) {}
    qint64 Bytes() const
    {
        qint64 bytes = 0;
        for (const auto& [key, piece] : pieces_)
            bytes += piece.picture.sizeInBytes();
        return bytes;
    }
    quint64 LastDrawn() const { return lastDrawn_; }
    void Drop() { pieces_.clear(); }
    // A picture made ahead is ready: it is taken in, and the page drawn again if it was waited
    // for (through the scene: the item's own update would tell this effect that its page changed).
    void Arrived()
    {
        TakeIn();
        if (waiting_ && item_->scene())
            item_->scene()->update(item_->sceneBoundingRect());
    }

protected:
    void draw(QPainter* painter) override;
    void sourceChanged(ChangeFlags flags) override
    {
        if (flags & SourceInvalidated)
            Forget();
    }

private:
    struct Piece {
        QRectF area;
        double scale = 0;
        QImage picture;
    };
    struct Making {
        QRectF area;
        double scale = 0;
        std::shared_future<QImage> picture;
        std::shared_ptr<std::atomic<bool>> dropped; // the picture is no longer wanted
    };

    void Forget();
    void DropMaking();
    double Scale(int key) const
    {
        return key >= 0 ? std::ldexp(largest_, -key) : largest_ * std::pow(kRegionStep, -key);
    }
    int KeyFor(double scale) const
    {
        if (scale <= largest_)
            return static_cast<int>(std::floor(std::log2(largest_ / scale)));
        return -static_cast<int>(std::ceil(std::log(scale / largest_) / std::log(kRegionStep) - 1e-9));
    }
    // The part of the page the picture of `key` holds (`margin` 1) or is made of, for a view of
    // `view` at `scale`: the whole page, or the part in view at the lowest zoom of its step.
    QRectF Area(int key, const QRectF& view, double scale, double margin) const;
    bool Fits(int key, const QRectF& area) const
    {
        return !area.isEmpty() && area.width() * area.height() * Scale(key) * Scale(key) <= kMaxPixels;
    }
    // The picture of `key` is kept or being made for `area`.
    bool Has(int key, const QRectF& area) const;
    // Keeps the pictures made ahead that are ready.
    void TakeIn();
    void Keep(int key, Piece piece);
    void Make(int key, const QRectF& area);
    // The picture of `key` being made is no longer wanted.
    void Unmake(int key);
    // The kept picture holding `visible` that is nearest above `scale`, or else below it.
    const Piece* Nearest(double scale, const QRectF& visible) const;
    // Begins the pictures of keys next to `key` that are neither kept nor being made, while
    // fewer than kMaking are: the one the zoom `scale` is nearer to, the other one, then the
    // larger levels.
    void MakeAhead(int key, const QRectF& view, double scale);

    QPointer<PagePictures> pictures_;
    QGraphicsItem* item_; // owns this effect
    std::map<int, Piece> pieces_;
    std::map<int, Making> making_;
    QRectF page_;
    double largest_ = 0;
    QByteArray recording_;
    QPainter::RenderHints hints_;
    quint64 lastDrawn_ = 0;
    bool waiting_ = false;
};

QRectF PagePicture::Area(int key, const QRectF& view, double scale, double margin) const
{
    if (key >= 0)
        return page_;
    const QSizeF size = view.size() * (scale / Scale(key + 1) * margin);
    return QRectF(view.center() - QPointF(size.width() / 2, size.height() / 2), size) & page_;
}

bool PagePicture::Has(int key, const QRectF& area) const
{
    const auto holds = [&area](const QRectF& held) { return held.adjusted(-0.5, -0.5, 0.5, 0.5).contains(area); };
    const auto kept = pieces_.find(key);
    const auto making = making_.find(key);
    return (kept != pieces_.end() && holds(kept->second.area)) ||
           (making != making_.end() && holds(making->second.area));
}

void PagePicture::Forget()
{
    Drop();
    DropMaking();
    recording_.clear();
}

void PagePicture::DropMaking()
{
    for (auto& [key, making] : making_)
        making.dropped->store(true);
    making_.clear();
}

void PagePicture::TakeIn()
{
    using namespace std::chrono_literals;
    for (auto it = making_.begin(); it != making_.end();) {
        if (it->second.picture.wait_for(0s) != std::future_status::ready) {
            ++it;
            continue;
        }
        Keep(it->first, {it->second.area, it->second.scale, it->second.picture.get()});
        it = making_.erase(it);
    }
}

void PagePicture::Keep(int key, Piece piece)
{
    pieces_[key] = std::move(piece);
    pictures_->Made(*this);
}

void PagePicture::Unmake(int key)
{
    const auto making = making_.find(key);
    if (making == making_.end())
        return;
    making->second.dropped->store(true);
    making_.erase(making);
}

void PagePicture::Make(int key, const QRectF& area)
{
    Unmake(key);
    auto dropped = std::make_shared<std::atomic<bool>>(false);
    auto make = std::make_shared<std::packaged_task<QImage()>>(
        [recording = recording_, area, scale = Scale(key), hints = hints_, dropped] {
            return dropped->load() ? QImage() : Render(recording, area, scale, hints);
        });
    making_[key] = {area, Scale(key), make->get_future().share(), dropped};
    pictures_->MakeAhead([make] { (*make)(); }, this);
}

const PagePicture::Piece* PagePicture::Nearest(double scale, const QRectF& visible) const
{
    const Piece* above = nullptr;
    const Piece* below = nullptr;
    for (const auto& [key, piece] : pieces_) {
        if (!piece.area.adjusted(-0.5, -0.5, 0.5, 0.5).contains(visible))
            continue;
        if (piece.scale >= scale && (!above || piece.scale < above->scale))
            above = &piece;
        if (piece.scale < scale && (!below || piece.scale > below->scale))
            below = &piece;
    }
    return above ? above : below;
}

void PagePicture::MakeAhead(int key, const QRectF& view, double scale)
{
    const bool nearerLarger = std::log(Scale(key) / scale) < std::log(Scale(key) / Scale(key + 1)) / 2;
    std::vector<int> next = {nearerLarger ? key - 1 : key + 1, nearerLarger ? key + 1 : key - 1};
    for (int larger = key - 2; larger >= 0; --larger)
        next.push_back(larger);
    for (const int n : next) {
        if (making_.size() >= kMaking)
            return;
        if (n >= 0 && Scale(n) * page_.width() < 1)
            continue;
        const QRectF area = Area(n, view, scale, kRegionMargin);
        if (!Has(n, Area(n, view, scale, 1)) && Fits(n, area))
            Make(n, area);
    }
}

void PagePicture::draw(QPainter* painter)
{
    page_ = sourceBoundingRect(Qt::LogicalCoordinates);
    const QTransform& transform = painter->worldTransform();
    const double scale =
        std::sqrt(std::abs(transform.determinant())) * painter->device()->devicePixelRatio();
    largest_ = std::sqrt(kMaxPixels / (page_.width() * page_.height()));
    if (transform.isRotating() || !pictures_) {
        drawSource(painter);
        return;
    }
    if (hints_ != painter->renderHints()) {
        hints_ = painter->renderHints();
        Drop();
        DropMaking();
    }
    if (recording_.isEmpty()) {
        QPicture recording;
        QPainter recorder(&recording);
        drawSource(&recorder);
        recorder.end();
        recording_ = QByteArray(recording.data(), static_cast<qsizetype>(recording.size()));
    }
    TakeIn();
    const QRectF view = transform.inverted().mapRect(QRectF(painter->viewport()));
    const QRectF visible = view & page_;
    const int key = KeyFor(scale);
    const QRectF area = Area(key, view, scale, kRegionMargin);
    if (key < 0 && !Fits(key, area)) {
        drawSource(painter);
        return;
    }
    std::erase_if(pieces_, [key](const auto& piece) { return piece.first < 0 && std::abs(piece.first - key) > 1; });
    const auto kept = pieces_.find(key);
    const Piece* shown = nullptr;
    if (kept != pieces_.end() && kept->second.area.adjusted(-0.5, -0.5, 0.5, 0.5).contains(visible)) {
        shown = &kept->second;
    } else if ((shown = Nearest(scale, visible))) {
        if (!Has(key, visible))
            Make(key, area);
    } else {
        Unmake(key);
        Keep(key, {area, Scale(key), Render(recording_, area, Scale(key), hints_)});
        pictures_->DrawnHere();
        shown = &pieces_[key];
    }
    waiting_ = shown->scale < Scale(key);
    lastDrawn_ = pictures_->Tick();
    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawImage(shown->area, shown->picture);
    painter->restore();
    MakeAhead(key, view, scale);
}

void PagePictures::Attach(QGraphicsScene& scene)
{
    std::erase_if(pages_, [](const QPointer<PagePicture>& page) { return page.isNull(); });
    for (QGraphicsItem* item : scene.items()) {
        if (item->graphicsEffect())
            continue;
        auto* page = new PagePicture(*this, *item);
        item->setCacheMode(QGraphicsItem::NoCache); // the picture is the cache
        item->setGraphicsEffect(page);
        pages_.emplace_back(page);
    }
}

void PagePictures::MakeAhead(std::function<void()> make, QPointer<PagePicture> page)
{
    ++beingMade_;
    ahead_.start([this, make = std::move(make), page = std::move(page)] {
        make();
        QMetaObject::invokeMethod(
            this, [page] { if (page) page->Arrived(); }, Qt::QueuedConnection);
        --beingMade_;
    });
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

PreviewPictureWork PreviewPicturesWork(const QPrintPreviewWidget& preview)
{
    for (QObject* child : preview.children())
        if (const auto* pictures = dynamic_cast<const PagePictures*>(child))
            return pictures->Work();
    return {};
}

} // namespace components
