/*
 * Builds a small tool window with a message and a Cancel button, and places it over the owner's
 * top-level window whenever it is shown. A click on the button only runs the stored handler;
 * hiding the window is left to the calling code.
 */
#include "windows/Tfrm_synchro_wait.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

Tfrm_synchro_wait::Tfrm_synchro_wait(QWidget* owner)
    : QDialog(owner, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      owner_(owner)
{
    setObjectName("frm_synchro_wait");
    setWindowTitle(QString());
    resize(266, 138);
    auto* group = new QGroupBox(this);
    lb_text = new QLabel("Ожидание сигнала синхронизации", group);
    lb_text->setObjectName("lb_text");
    lb_text->setAlignment(Qt::AlignCenter);
    lb_text->setWordWrap(true);
    QFont font = lb_text->font();
    font.setPixelSize(13);
    lb_text->setFont(font);
    bt_cancel = new QPushButton("Отмена", group);
    bt_cancel->setObjectName("bt_cancel");
    auto* inner = new QVBoxLayout(group);
    inner->addWidget(lb_text, 1);
    inner->addWidget(bt_cancel, 0, Qt::AlignHCenter);
    (new QVBoxLayout(this))->addWidget(group);
    // Calling an empty std::function throws, so a click before a handler is set must do nothing.
    connect(bt_cancel, &QPushButton::clicked, this, [this] {
        if (cancel_)
            cancel_();
    });
}

void Tfrm_synchro_wait::SetText(const std::string& text) { lb_text->setText(QString::fromStdString(text)); }

std::string Tfrm_synchro_wait::Text() const { return lb_text->text().toStdString(); }

void Tfrm_synchro_wait::showEvent(QShowEvent* event)
{
    // Centred on the main window.
    if (const QWidget* main = owner_ ? owner_->window() : nullptr)
        move(main->geometry().center() - rect().center());
    QDialog::showEvent(event);
}
