#include "components/qt/PreviewPageCache.h"
#include "platform/HeapMemory.h"

#include <QGraphicsEffect>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEvent>
#include <QImage>
#include <QPainter>
#include <QPicture>
#include <QPointer>
#include <QPrintPreviewWidget>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <utility>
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

// Pictures made ahead at once for a page's scales, the one being waited for among them.
constexpr size_t kMaking = 2;

// The factor of the preview's "Zoom in" and "Zoom out". Pictures of the part in view at the
// zooms of the steps next to the one shown are made ahead, most in the direction of the last
// step; a zoom step landing on one draws it as it is, pixel for pixel. The pictures of up to
// kStepsKept steps either way are kept, and kMakingSteps of them made at once.
constexpr double kZoomStep = 1.1;
constexpr int kStepsKept = 3;
constexpr size_t kMakingSteps = 3;
// How long pictures to be made ahead wait at most for the window's thread to be idle.
constexpr std::chrono::milliseconds kIdleWait(10);
// Pixels of the screen each way round the part in view that a step's picture holds besides: the
// view's centre moves by a pixel or so as the preview rounds its scroll.
constexpr double kStepMargin = 16;

// A picture of `area` at `scale`, its pixels not set yet. Made on the window's thread for a
// picture made on another, its pixels come from the process's main heap, which gives back all
// its free memory; the heap of a thread that made pictures would keep most of them for good
// (see platform::ReturnFreeMemory).
QImage Blank(const QRectF& area, double scale)
{
    return QImage((area.size() * scale).toSize().expandedTo(QSize(1, 1)),
                  QImage::Format_ARGB32_Premultiplied);
}

// A copy of the page's drawing of its own, to play on another thread (a picture being played
// must not be shared); made on the window's thread, as Blank.
std::shared_ptr<QPicture> Playable(const QByteArray& recording)
{
    auto drawing = std::make_shared<QPicture>();
    drawing->setData(recording.constData(), static_cast<quint32>(recording.size()));
    return drawing;
}

// The page's drawing (item coordinates) played into `picture`, which holds `area`; any thread.
// The painter draws on an image of its own over the picture's pixels: the paint engine it makes,
// with the buffers its drawing grew (a few hundred kB for a trace of 5001 points), goes when the
// picture is made instead of living with the picture in the heap of the thread that made it.
QImage Render(QPicture& drawing, const QRectF& area, QImage picture, QPainter::RenderHints hints)
{
    QImage canvas(picture.bits(), picture.width(), picture.height(), picture.bytesPerLine(),
                  picture.format());
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    painter.setRenderHints(hints);
    painter.scale(picture.width() / area.width(), picture.height() / area.height());
    painter.translate(-area.topLeft());
    painter.drawPicture(QPointF(0, 0), drawing);
    painter.end();
    return picture;
}

bool Holds(const QRectF& held, const QRectF& part)
{
    return held.adjusted(-0.5, -0.5, 0.5, 0.5).contains(part);
}

bool Fits(double scale, const QRectF& area)
{
    return !area.isEmpty() && area.width() * area.height() * scale * scale <= kMaxPixels;
}

// The key of a zoom step's picture: zooms a rounding error apart share it.
long long StepKey(double scale)
{
    return std::llround(std::log(scale) * 1e6);
}

struct Piece {
    QRectF area;
    double scale = 0;
    QImage picture;
};

// A page's pictures by key: those kept, and those being made on other threads.
template <typename Key>
struct Pieces {
    struct Making {
        QRectF area;
        double scale = 0;
        std::shared_future<QImage> picture;
        std::shared_ptr<std::atomic<bool>> dropped; // the picture is no longer wanted
    };
    std::map<Key, Piece> kept;
    std::map<Key, Making> making;

    // The picture of `key` is kept or being made for an area holding `part`.
    bool Has(const Key& key, const QRectF& part) const
    {
        const auto held = kept.find(key);
        const auto coming = making.find(key);
        return (held != kept.end() && Holds(held->second.area, part)) ||
               (coming != making.end() && Holds(coming->second.area, part));
    }
    // Keeps the pictures made that are ready; false when none was.
    bool TakeIn()
    {
        using namespace std::chrono_literals;
        bool taken = false;
        for (auto it = making.begin(); it != making.end();) {
            if (it->second.picture.wait_for(0s) != std::future_status::ready) {
                ++it;
                continue;
            }
            kept[it->first] = {it->second.area, it->second.scale, it->second.picture.get()};
            it = making.erase(it);
            taken = true;
        }
        return taken;
    }
    // The picture of `key` being made is no longer wanted.
    void Unmake(const Key& key)
    {
        const auto coming = making.find(key);
        if (coming == making.end())
            return;
        coming->second.dropped->store(true);
        making.erase(coming);
    }
    void DropMaking()
    {
        for (auto& [key, coming] : making)
            coming.dropped->store(true);
        making.clear();
    }
    qint64 Bytes() const
    {
        qint64 bytes = 0;
        for (const auto& [key, piece] : kept)
            bytes += piece.picture.sizeInBytes();
        return bytes;
    }
};

// The heap's free memory that the previews leave goes back to the system once none has been open
// for a while (and none opened meanwhile): a preview opened again soon finds its memory still
// in place instead of the system's handing each page of it out anew.
class HeapReturn : public QObject {
public:
    static HeapReturn& Instance();
    void Opened()
    {
        ++open_;
        due_.stop();
    }
    void Closed()
    {
        --open_;
        Due();
    }
    // A preview closed or went: the return is due `wait` from now, unless one is open.
    void Due()
    {
        if (open_ == 0)
            due_.start();
    }
    void Set(std::function<void()> giveBack, std::chrono::milliseconds wait)
    {
        giveBack_ = std::move(giveBack);
        due_.setInterval(wait); // a return that is due waits anew
    }

private:
    explicit HeapReturn(QObject& application) : QObject(&application)
    {
        due_.setSingleShot(true);
        due_.setInterval(kPreviewMemoryWait);
        connect(&due_, &QTimer::timeout, this, [this] { giveBack_(); });
    }

    int open_ = 0;
    QTimer due_;
    std::function<void()> giveBack_ = platform::ReturnFreeMemory;
};

HeapReturn& HeapReturn::Instance()
{
    static QPointer<HeapReturn> instance;
    if (!instance)
        instance = new HeapReturn(*QCoreApplication::instance());
    return *instance;
}

class PagePicture;

// The pictures of one preview's pages; the pages drawn longest ago give theirs up first.
class PagePictures : public QObject {
public:
    explicit PagePictures(QPrintPreviewWidget& preview);
    // What goes with the preview after its pictures (its pages' recordings, the font caches of
    // the threads that made pictures) is in the heap's free memory when it goes back.
    ~PagePictures() override
    {
        Close();
        HeapReturn::Instance().Due();
    }
    void Attach(QGraphicsScene& scene);
    // The preview closes or goes: the pages' pictures and those asked for are given up, those
    // being made are waited for (they draw text, which must not outlive the application's fonts)
    // and the heap's free memory is due to go back to the system.
    void Close();
    // Makes a picture on another thread (`make` false when the picture was no longer wanted);
    // `page` hears of it on this thread when it is made. While none is being made, the picture
    // waits until this thread waits for events, or kIdleWait while events keep coming: made at
    // once, it would slow the draws of the zoom step that asked for it. While others are being
    // made (the user clicking on), it is begun at once.
    void MakeAhead(std::function<bool()> make, QPointer<PagePicture> page);
    void Made(const PagePicture& page);
    void DrawnHere() { ++work_.drawnHere; }
    void DrawnScaled() { ++work_.drawnScaled; }
    quint64 Tick() { return ++clock_; }
    PreviewPictureWork Work() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The preview shows: the heap's free memory stays until it closes.
    void Open();
    // Begins the pictures asked for.
    void StartMaking();

    std::vector<QPointer<PagePicture>> pages_;
    quint64 clock_ = 0;
    PreviewPictureWork work_;
    std::vector<std::pair<std::function<bool()>, QPointer<PagePicture>>> asked_; // not begun yet
    QTimer idle_;
    std::atomic<int> beingMade_ = 0;
    std::atomic<int> givenUp_ = 0;
    bool open_ = false;
    QThreadPool ahead_;
};

// Draws its page item from pictures of the page. A zoom step whose own picture is kept draws it
// pixel for pixel: each holds the part in view at one zoom, and those of the steps next to the
// zoom shown are made ahead on other threads from a recording of the page's drawing. Otherwise
// the zoom is drawn scaled from a ladder of pictures, each with a key: n ≥ 0 the whole page at
// the largest scale / 2^n, -k a part of it at the largest scale × kRegionStep^k. The ladder's
// pictures are kept once made, so that zooming in and out plays the page's drawing commands once
// for each scale, and those next to the zoom's are made ahead too; while the one a zoom needs is
// being made, the zoom is drawn from the kept picture nearest in scale that holds the part in
// view, and again when it comes. Only a draw with no picture kept (a page's first) makes its
// picture at once.
class PagePicture : public QGraphicsEffect {
public:
    PagePicture(PagePictures& pictures, QGraphicsItem& item) : pictures_(&pictures), item_(&item) {}
    // The pictures still being made for the page are not wanted once it goes.
    ~PagePicture() override { DropMaking(); }
    qint64 Bytes() const { return ladder_.Bytes() + steps_.Bytes(); }
    quint64 LastDrawn() const { return lastDrawn_; }
    void Drop()
    {
        ladder_.kept.clear();
        steps_.kept.clear();
    }
    // Gives up the pictures, those being made and the recording of the page's drawing.
    void Forget();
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
    void DropMaking()
    {
        ladder_.DropMaking();
        steps_.DropMaking();
    }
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
    // The part of the page the ladder's picture of `key` holds (`margin` 1) or is made of, for a
    // view of `view` at `scale`: the whole page, or the part in view at the lowest zoom of its step.
    QRectF Area(int key, const QRectF& view, double scale, double margin) const;
    // The part of the page a view of `view` at `scale` shows at the zoom `to` (the same centre),
    // with `margin` device pixels round it, on the pixel grid of `to`.
    QRectF StepArea(const QRectF& view, double scale, double to, double margin) const;
    // Keeps the pictures made ahead that are ready.
    void TakeIn();
    void Keep(int key, Piece piece);
    // Begins the picture of `key` of `pieces` on another thread.
    template <typename Key>
    void Make(Pieces<Key>& pieces, const Key& key, const QRectF& area, double scale);
    // The kept picture of the ladder holding `visible` that is nearest above `scale`, or else below it.
    const Piece* Nearest(double scale, const QRectF& visible) const;
    // Draws the picture of the zoom step at `scale` pixel for pixel, if it is kept and holds `visible`.
    bool DrawStep(QPainter& painter, double scale, const QRectF& visible);
    // Draws the page scaled from the ladder's picture of its zoom or the nearest one kept; false
    // when the part in view is too large for a picture.
    bool DrawScaled(QPainter& painter, double scale, const QRectF& view, const QRectF& visible);
    // Begins the ladder's pictures of keys next to `key` that are neither kept nor being made, while
    // fewer than kMaking are: the one the zoom `scale` is nearer to, the other one, then the
    // larger levels.
    void MakeAhead(int key, const QRectF& view, double scale);
    // Begins the pictures of the zoom steps next to `scale`, while fewer than kMakingSteps are: the
    // next two in the direction of the last step, the one back, the third, then the zoom's own;
    // those of steps further away, and those being made for a view left, are given up.
    void MakeStepsAhead(const QRectF& view, double scale, double pixelRatio);

    QPointer<PagePictures> pictures_;
    QGraphicsItem* item_; // owns this effect
    Pieces<int> ladder_;
    Pieces<long long> steps_;
    QRectF page_;
    double largest_ = 0;
    QByteArray recording_;
    QPainter::RenderHints hints_;
    quint64 lastDrawn_ = 0;
    bool waiting_ = false;
    double lastScale_ = 0;
    int direction_ = 1; // of the last zoom step: 1 in, -1 out
};

QRectF PagePicture::Area(int key, const QRectF& view, double scale, double margin) const
{
    if (key >= 0)
        return page_;
    const QSizeF size = view.size() * (scale / Scale(key + 1) * margin);
    return QRectF(view.center() - QPointF(size.width() / 2, size.height() / 2), size) & page_;
}

QRectF PagePicture::StepArea(const QRectF& view, double scale, double to, double margin) const
{
    const QSizeF size = view.size() * (scale / to) + QSizeF(2 * margin / to, 2 * margin / to);
    const QRectF area = QRectF(view.center() - QPointF(size.width() / 2, size.height() / 2), size) & page_;
    if (area.isEmpty())
        return {};
    return QRectF(QPointF(std::floor(area.left() * to), std::floor(area.top() * to)) / to,
                  QPointF(std::ceil(area.right() * to), std::ceil(area.bottom() * to)) / to);
}

void PagePicture::Forget()
{
    Drop();
    DropMaking();
    recording_.clear();
}

void PagePicture::TakeIn()
{
    const bool ladder = ladder_.TakeIn();
    if (steps_.TakeIn() || ladder)
        pictures_->Made(*this);
}

void PagePicture::Keep(int key, Piece piece)
{
    ladder_.kept[key] = std::move(piece);
    pictures_->Made(*this);
}

template <typename Key>
void PagePicture::Make(Pieces<Key>& pieces, const Key& key, const QRectF& area, double scale)
{
    pieces.Unmake(key);
    auto dropped = std::make_shared<std::atomic<bool>>(false);
    auto make = std::make_shared<std::packaged_task<QImage()>>(
        [drawing = Playable(recording_), picture = Blank(area, scale), area,
         hints = hints_]() mutable { return Render(*drawing, area, std::move(picture), hints); });
    pieces.making[key] = {area, scale, make->get_future().share(), dropped};
    // A picture given up is not made: its entry went with the flag, so none waits for it.
    pictures_->MakeAhead(
        [make, dropped] {
            if (dropped->load())
                return false;
            (*make)();
            return true;
        },
        this);
}

const Piece* PagePicture::Nearest(double scale, const QRectF& visible) const
{
    const Piece* above = nullptr;
    const Piece* below = nullptr;
    for (const auto& [key, piece] : ladder_.kept) {
        if (!Holds(piece.area, visible))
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
        if (ladder_.making.size() >= kMaking)
            return;
        if (n >= 0 && Scale(n) * page_.width() < 1)
            continue;
        const QRectF area = Area(n, view, scale, kRegionMargin);
        if (!ladder_.Has(n, Area(n, view, scale, 1)) && Fits(Scale(n), area))
            Make(ladder_, n, area, Scale(n));
    }
}

void PagePicture::MakeStepsAhead(const QRectF& view, double scale, double pixelRatio)
{
    if (lastScale_ > 0 && std::abs(std::log(scale / lastScale_)) > 1e-6)
        direction_ = scale > lastScale_ ? 1 : -1;
    lastScale_ = scale;
    const auto near = [scale](long long key) {
        return std::abs(key - StepKey(scale)) <= StepKey(std::pow(kZoomStep, kStepsKept)) + 1;
    };
    std::erase_if(steps_.kept, [&near](const auto& piece) { return !near(piece.first); });
    std::erase_if(steps_.making, [&](const auto& coming) {
        const double to = coming.second.scale;
        if (near(coming.first) && Holds(coming.second.area, StepArea(view, scale, to, 0)))
            return false;
        coming.second.dropped->store(true);
        return true;
    });
    for (const int step : {direction_, 2 * direction_, -direction_, 3 * direction_, 0}) {
        if (steps_.making.size() >= kMakingSteps)
            return;
        const double to = scale * std::pow(kZoomStep, step);
        const long long key = StepKey(to);
        const QRectF area = StepArea(view, scale, to, kStepMargin * pixelRatio);
        if (!steps_.Has(key, StepArea(view, scale, to, 0)) && Fits(to, area))
            Make(steps_, key, area, to);
    }
}

bool PagePicture::DrawStep(QPainter& painter, double scale, const QRectF& visible)
{
    const auto kept = steps_.kept.find(StepKey(scale));
    if (kept == steps_.kept.end() || !Holds(kept->second.area, visible))
        return false;
    const QImage& picture = kept->second.picture;
    const double ratio = painter.device()->devicePixelRatio();
    const QPointF corner = painter.worldTransform().map(kept->second.area.topLeft()) * ratio;
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.setWorldTransform(
        QTransform::fromTranslate(std::round(corner.x()) / ratio, std::round(corner.y()) / ratio));
    painter.drawImage(QRectF(QPointF(0, 0), QSizeF(picture.size()) / ratio), picture);
    painter.restore();
    return true;
}

bool PagePicture::DrawScaled(QPainter& painter, double scale, const QRectF& view, const QRectF& visible)
{
    const int key = KeyFor(scale);
    const QRectF area = Area(key, view, scale, kRegionMargin);
    if (key < 0 && !Fits(Scale(key), area))
        return false;
    std::erase_if(ladder_.kept,
                  [key](const auto& piece) { return piece.first < 0 && std::abs(piece.first - key) > 1; });
    const auto kept = ladder_.kept.find(key);
    const Piece* shown = nullptr;
    if (kept != ladder_.kept.end() && Holds(kept->second.area, visible)) {
        shown = &kept->second;
    } else if ((shown = Nearest(scale, visible))) {
        if (!ladder_.Has(key, visible))
            Make(ladder_, key, area, Scale(key));
    } else {
        ladder_.Unmake(key);
        Keep(key, {area, Scale(key),
                   Render(*Playable(recording_), area, Blank(area, Scale(key)), hints_)});
        pictures_->DrawnHere();
        shown = &ladder_.kept[key];
    }
    // A draw scaled from a picture is drawn again when a picture arrives: a closer one, or this
    // zoom's own, drawn pixel for pixel.
    waiting_ = true;
    pictures_->DrawnScaled();
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(shown->area, shown->picture);
    painter.restore();
    MakeAhead(key, view, scale);
    return true;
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
    if (DrawStep(*painter, scale, visible)) {
        waiting_ = false;
    } else if (!DrawScaled(*painter, scale, view, visible)) {
        drawSource(painter);
        return;
    }
    lastDrawn_ = pictures_->Tick();
    MakeStepsAhead(view, scale, painter->device()->devicePixelRatio());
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

PagePictures::PagePictures(QPrintPreviewWidget& preview) : QObject(&preview)
{
    preview.installEventFilter(this);
    if (preview.isVisible())
        Open();
    idle_.setSingleShot(true);
    idle_.setInterval(kIdleWait);
    connect(&idle_, &QTimer::timeout, this, &PagePictures::StartMaking);
    if (auto* events = QAbstractEventDispatcher::instance())
        connect(events, &QAbstractEventDispatcher::aboutToBlock, this, &PagePictures::StartMaking);
}

void PagePictures::Open()
{
    if (open_)
        return;
    open_ = true;
    HeapReturn::Instance().Opened();
}

void PagePictures::MakeAhead(std::function<bool()> make, QPointer<PagePicture> page)
{
    const bool making = beingMade_.load() > static_cast<int>(asked_.size());
    ++beingMade_;
    asked_.emplace_back(std::move(make), std::move(page));
    if (making)
        StartMaking();
    else if (!idle_.isActive())
        idle_.start();
}

void PagePictures::StartMaking()
{
    idle_.stop();
    for (auto& [make, page] : std::exchange(asked_, {}))
        ahead_.start([this, make = std::move(make), page = std::move(page)] {
            if (!make())
                ++givenUp_;
            QMetaObject::invokeMethod(
                this, [page] { if (page) page->Arrived(); }, Qt::QueuedConnection);
            --beingMade_;
        });
}

void PagePictures::Close()
{
    for (const QPointer<PagePicture>& page : pages_)
        if (page)
            page->Forget();
    idle_.stop();
    beingMade_ -= static_cast<int>(asked_.size());
    asked_.clear();
    ahead_.waitForDone();
    if (open_) {
        open_ = false;
        HeapReturn::Instance().Closed();
    }
}

bool PagePictures::eventFilter(QObject* watched, QEvent* event)
{
    // A hide or show the window system sends (the window minimised or restored) neither closes
    // nor opens the preview.
    if (event->type() == QEvent::Hide && !event->spontaneous())
        Close();
    if (event->type() == QEvent::Show && !event->spontaneous())
        Open();
    return QObject::eventFilter(watched, event);
}

PreviewPictureWork PagePictures::Work() const
{
    PreviewPictureWork work = work_;
    work.beingMade = beingMade_.load();
    work.givenUp = givenUp_.load();
    for (const QPointer<PagePicture>& page : pages_)
        if (page)
            work.bytesKept += page->Bytes();
    return work;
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

void SetPreviewMemoryReturn(std::function<void()> giveBack, std::chrono::milliseconds wait)
{
    HeapReturn::Instance().Set(std::move(giveBack), wait);
}

PreviewPictureWork PreviewPicturesWork(const QPrintPreviewWidget& preview)
{
    for (QObject* child : preview.children())
        if (const auto* pictures = dynamic_cast<const PagePictures*>(child))
            return pictures->Work();
    return {};
}

} // namespace components
