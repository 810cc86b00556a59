/*
 * Shows program information in a frameless dialog that fades in. Showing it starts a repeating
 * timer whose ticks raise the blend value, and hiding it stops the timer and resets the value for
 * the next showing. The constructor gives the labels starting texts and then replaces three of
 * them with values from CProgramInfo, whose Get finds nothing until Read has run. Presses on the
 * web label are taken by an event filter before the dialog's own click handling sees them.
 */
#include "app/TAboutBox.h"

#include "app/DeviceInfoTexts.h"
#include "platform/common_lib.h"

#include <QDesktopServices>
#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QUrl>
#include <QVBoxLayout>

const char* const TAboutBox::WebAddress = "https://www.zelvar.ru";

bool CProgramInfo::Read()
{
    values_ = {
        {"FileDescription", "Программа управления серией приборов измерения модуля коэффициента "
                            "передачи и отражения K5T"},
        {"FileVersion", K5T_VERSION},
        {"LegalCopyright", "© Zelvar"},
    };
    return true;
}

std::string CProgramInfo::Get(const std::string& key) const
{
    const auto it = values_.find(key);
    return it == values_.end() ? std::string() : it->second;
}

namespace {

// The parent owns the returned label, so callers keep a plain pointer and never delete it.
QLabel* BoldLabel(QWidget* parent, const char* name, const QString& text)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    return label;
}

// The background: a white panel with a border of 2 pixels and a light band of colour.
class AboutPanel : public QWidget {
public:
    explicit AboutPanel(QWidget* parent) : QWidget(parent) { setObjectName("Panel1"); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        QLinearGradient band(0, 0, 0, height());
        band.setColorAt(0, QColor(225, 235, 250));
        band.setColorAt(1, Qt::white);
        painter.fillRect(rect().adjusted(2, 2, -2, -2), band);
        painter.setPen(QPen(QColor(0, 0, 128), 2));
        // A pen 2 pixels wide reaches 1 pixel to either side of its line, so the inset of 1 keeps
        // the whole border inside the widget.
        painter.drawRect(rect().adjusted(1, 1, -1, -1));
    }
};

} // namespace

TAboutBox::TAboutBox(QWidget* owner)
    : QDialog(owner, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Dialog)
{
    setObjectName("AboutBox");
    setWindowTitle("О программе K5T");
    auto* Panel1 = new AboutPanel(this);
    ProductName = BoldLabel(Panel1, "ProductName", "К5Т");
    Version = BoldLabel(Panel1, "Version", "Версия 1.2.0.1");
    LabelDate = BoldLabel(Panel1, "LabelDate",
                          QString::fromStdString("Дата: " + LongDateText(common_lib::ParseBuildDate(__DATE__))));
    Copyright = BoldLabel(Panel1, "Copyright", "");
    // The label shows the address without its scheme; the tooltip and the click use the full text.
    LabelWeb = BoldLabel(Panel1, "LabelWeb", QString(WebAddress).remove("https://"));
    LabelWeb->setCursor(Qt::PointingHandCursor);
    LabelWeb->setToolTip(WebAddress);
    LabelWeb->installEventFilter(this);
    SetWebLook(false);

    CProgramInfo info;
    if (info.Read()) {
        ProductName->setText(QString::fromStdString(info.Get("FileDescription")));
        Copyright->setText(QString::fromStdString(info.Get("LegalCopyright")));
        Version->setText(QString::fromStdString("Версия " + info.Get("FileVersion")));
    }

    auto* inner = new QVBoxLayout(Panel1);
    inner->setContentsMargins(24, 24, 24, 24);
    inner->addWidget(ProductName);
    inner->addStretch();
    for (QLabel* label : {Version, LabelDate, Copyright, LabelWeb})
        inner->addWidget(label);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Panel1);
    setFixedSize(360, 240);

    Timer1.setInterval(10);
    connect(&Timer1, &QTimer::timeout, this, &TAboutBox::Tick);
    // Makes the window fully transparent before its first showing, so that it does not flash up
    // opaque.
    SetBlend(0);
}

void TAboutBox::SetBlend(int value)
{
    // Maps 0 to 255 onto Qt's opacity of 0.0 to 1.0; the final 210 gives about 0.82, so the box
    // stays slightly translucent.
    blend_ = value;
    setWindowOpacity(value / 255.0);
}

void TAboutBox::Tick()
{
    // From 0 the limit is reached on the 21st tick, after roughly 210 ms.
    SetBlend(blend_ + 10);
    if (blend_ >= 210)
        Timer1.stop();
}

void TAboutBox::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    Timer1.start();
}

void TAboutBox::hideEvent(QHideEvent* event)
{
    // A box closed in mid-fade still has a running timer, which would go on raising the value
    // while hidden and spoil the next fade.
    Timer1.stop();
    SetBlend(0);
    QDialog::hideEvent(event);
}

void TAboutBox::mousePressEvent(QMouseEvent* event)
{
    // The panel and the labels pass their clicks here.
    accept();
    event->accept();
}

void TAboutBox::SetWebLook(bool hovered)
{
    QFont font = LabelWeb->font();
    font.setUnderline(hovered);
    LabelWeb->setFont(font);
    QPalette palette = LabelWeb->palette();
    // WindowText is the palette role a QLabel draws its plain text with.
    palette.setColor(QPalette::WindowText, hovered ? QColor(0, 0, 255) : QColor(0, 0, 128));
    LabelWeb->setPalette(palette);
}

bool TAboutBox::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == LabelWeb) {
        switch (event->type()) {
        case QEvent::Enter:
            SetWebLook(true);
            break;
        case QEvent::Leave:
            SetWebLook(false);
            break;
        case QEvent::MouseButtonPress:
            QDesktopServices::openUrl(QUrl(WebAddress));
            // Returning true consumes the press, so it does not reach mousePressEvent and the box
            // stays open. Enter and Leave only change the look and go on to the label.
            return true;
        default:
            break;
        }
    }
    return QDialog::eventFilter(watched, event);
}
