#pragma once
// The dialog shown over a measurement window while its measurement waits for an external
// synchronisation signal ("frm_synchro_wait"): the wait's text and a Cancel button that runs the
// bound handler. Owned by the window's form.
#include "windows/WindowInterfaces.h"

#include <QDialog>

class QLabel;

namespace windows {

class SyncWaitDialog : public QDialog, public ISyncWaitDialog {
public:
    explicit SyncWaitDialog(QWidget* owner);

    void Show() override;
    void Hide() override { hide(); }
    bool IsVisible() const override { return isVisible(); }
    void SetText(const std::string& text) override;
    std::string Text() const override;
    void SetCancelHandler(Handler handler) override { cancel = std::move(handler); }

private:
    QLabel* text;
    Handler cancel;
};

} // namespace windows
