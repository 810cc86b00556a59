#pragma once
// The synchronisation-wait window: tells the user that a measurement waits for an external
// synchronisation signal. The window controller creates it over its measurement window, shows
// and hides it, sets its text and gives its Cancel button the Stop routine. GUI thread only.
#include <QDialog>

#include <functional>
#include <string>

class QLabel;
class QPushButton;

class Tfrm_synchro_wait : public QDialog {
public:
    explicit Tfrm_synchro_wait(QWidget* owner);
    void SetText(const std::string& text);
    std::string Text() const;
    // What a click on "Отмена" does (nothing until set).
    void SetCancelHandler(std::function<void()> handler) { cancel_ = std::move(handler); }
    QWidget* Owner() const { return owner_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* owner_;
    std::function<void()> cancel_;
    QLabel* lb_text;
    QPushButton* bt_cancel;
};
