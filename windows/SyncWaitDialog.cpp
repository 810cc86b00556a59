/*
 * Lays out a small tool window with a framed text above a Cancel button, and passes the button's
 * click to the handler bound by the owner.
 */
#include "windows/SyncWaitDialog.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace windows {

SyncWaitDialog::SyncWaitDialog(QWidget* owner) : QDialog(owner, Qt::Tool | Qt::WindowSystemMenuHint)
{
    setObjectName("frm_synchro_wait");
    setWindowTitle(QString());
    resize(266, 138);
    auto* layout = new QVBoxLayout(this);
    auto* group = new QGroupBox(this);
    auto* groupLayout = new QVBoxLayout(group);
    text = new QLabel("Ожидание сигнала синхронизации", group);
    text->setObjectName("lb_text");
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    QFont font = text->font();
    font.setPixelSize(13);
    text->setFont(font);
    groupLayout->addWidget(text);
    layout->addWidget(group);
    auto* button = new QPushButton("Отмена", this);
    button->setObjectName("bt_cancel");
    layout->addWidget(button, 0, Qt::AlignHCenter);
    // The handler is looked up at each click, so it may be bound or replaced later; with none
    // bound the click does nothing. The dialog does not close itself here: hiding it is left to
    // the handler's side.
    connect(button, &QPushButton::clicked, this, [this] {
        if (cancel)
            cancel();
    });
}

void SyncWaitDialog::Show()
{
    // Returns at once, without blocking the caller; raise brings forward a dialog that is already
    // visible but covered.
    show();
    raise();
}

void SyncWaitDialog::SetText(const std::string& value) { text->setText(QString::fromStdString(value)); }
std::string SyncWaitDialog::Text() const { return text->text().toStdString(); }

} // namespace windows
