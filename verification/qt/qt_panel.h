#pragma once
// The verification panels over the form's widgets. A panel shows its template page through
// the form (panel_host), binds the form's Next, Back and Exit buttons to itself while shown
// (the previous binding goes), shows the current step's name in its memo and hands the steps
// its page's controls through the views the panel logic reads. Exit is visible only while
// enabled. Numbers are shown with the system's decimal separator. GUI thread only.
#include "verification/gui_base_panel.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QObject>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>

#include <array>
#include <string>

namespace verification_automation {

// What the panels use of the verification form.
class panel_host {
public:
    virtual ~panel_host() = default;
    // Brings the template page's controls into the work area.
    virtual void show_page(int index) = 0;
    virtual QPushButton* next_button() = 0;
    virtual QPushButton* back_button() = 0;
    virtual QPushButton* exit_button() = 0;
    // The form's image of that name (a connection picture); null when there is none.
    virtual QLabel* image(const std::string& name) = 0;
};

// The system's decimal separator ('.' when it is not one character of ASCII).
char system_decimal_separator();

class qt_edit_view : public edit_view {
public:
    explicit qt_edit_view(QLineEdit* edit) : edit(edit) {}
    std::string text() const override { return edit->text().toStdString(); }
    void set_text(const std::string& text) override { edit->setText(QString::fromStdString(text)); }
    void focus() override { edit->setFocus(); }
    void set_left(int x) override { edit->move(x, edit->y()); }

private:
    QLineEdit* edit;
};

class qt_label_view : public label_view {
public:
    explicit qt_label_view(QLabel* label) : label(label) {}
    void set_caption(const std::string& text) override;
    int left() const override { return label->x(); }
    int caption_width() const override;

private:
    QLabel* label;
};

// The widget side shared by every panel; Base is one of the panel classes.
template <class Base>
class qt_panel : public Base {
public:
    template <class... Args>
    qt_panel(panel_host& host, QPlainTextEdit* memo, int page, Args&&... args)
        : Base(std::forward<Args>(args)...), host(host), memo(memo), page(page)
    {
    }

    void set_next_button(bool enabled) override { host.next_button()->setEnabled(enabled); }
    void set_back_button(bool enabled) override { host.back_button()->setEnabled(enabled); }
    void set_exit_button(bool enabled) override
    {
        host.exit_button()->setEnabled(enabled);
        host.exit_button()->setVisible(enabled);
    }
    void set_text(const std::string& text) override { memo->setPlainText(QString::fromStdString(text)); }

protected:
    void show_page() override
    {
        host.show_page(page);
        bind(host.next_button(), [this] { this->on_next_click(); });
        bind(host.back_button(), [this] { this->on_back_click(); });
        bind(host.exit_button(), [this] { this->on_exit_click(); });
    }

    panel_host& host;

private:
    template <class Handler>
    void bind(QPushButton* button, Handler handler)
    {
        QObject::disconnect(button, &QPushButton::clicked, nullptr, nullptr);
        QObject::connect(button, &QPushButton::clicked, &bindings, handler);
    }

    QPlainTextEdit* memo;
    int page;
    QObject bindings; // the buttons' bindings go with the panel
};

using qt_text_panel = qt_panel<gui_base_panel>;

// The views of a one-input page, made before the panel that reads them.
struct one_inp_views {
    one_inp_views(QLineEdit* edit, QLabel* label) : edit(edit), label(label) {}
    qt_edit_view edit;
    qt_label_view label;
};

class qt_one_inp_panel : private one_inp_views, public qt_panel<gui_one_inp_panel> {
public:
    qt_one_inp_panel(panel_host& host, QPlainTextEdit* memo, int page, QLineEdit* edit, QLabel* label);
};

// The views of the calibration page: upper frequency, lower frequency, points, power level,
// averaging.
struct clb_views {
    clb_views(const std::array<QLineEdit*, 5>& edits, const std::array<QLabel*, 5>& labels);
    std::array<qt_edit_view, 5> edits;
    std::array<qt_label_view, 5> labels;
};

class qt_clb_params_panel : private clb_views, public qt_panel<gui_clb_params_panel> {
public:
    // Edits and labels in the order of clb_views; the channel list holds "A", "B", "R".
    qt_clb_params_panel(panel_host& host, QPlainTextEdit* memo, int page,
                        const std::array<QLineEdit*, 5>& edits, const std::array<QLabel*, 5>& labels,
                        QComboBox* channels);

protected:
    std::string channel_text() const override { return channels->currentText().toStdString(); }
    void select_channel(int index) override { channels->setCurrentIndex(index); }

private:
    QComboBox* channels;
};

class qt_pb_panel : public qt_panel<gui_pb_panel> {
public:
    qt_pb_panel(panel_host& host, QPlainTextEdit* memo, int page, QProgressBar* bar)
        : qt_panel(host, memo, page), bar(bar)
    {
    }

protected:
    void set_progress(int position) override { bar->setValue(position); }

private:
    QProgressBar* bar;
};

// The panel's own image keeps the picture it had when the panel was made: naming that image
// shows it again after another picture.
class qt_pic_panel : public qt_panel<gui_pic_panel> {
public:
    qt_pic_panel(panel_host& host, QPlainTextEdit* memo, int page, QLabel* image)
        : qt_panel(host, memo, page), image(image), own_picture(image->pixmap())
    {
    }
    void set_picture(const std::string& image_name) override;

private:
    void show_picture(const QPixmap& picture);

    QLabel* image;
    QPixmap own_picture;
};

class qt_rep_panel : public qt_panel<gui_rep_panel> {
public:
    // Temperature, humidity, pressure, instrument number, report file name.
    qt_rep_panel(panel_host& host, QPlainTextEdit* memo, int page,
                 const std::array<QLineEdit*, 5>& edits)
        : qt_panel(host, memo, page), edits(edits)
    {
    }
    std::string temperature() const override { return text(0); }
    std::string humidity() const override { return text(1); }
    std::string pressure() const override { return text(2); }
    std::string number() const override { return text(3); }
    std::string file_name() const override { return text(4); }

private:
    std::string text(int i) const { return edits[static_cast<std::size_t>(i)]->text().toStdString(); }
    std::array<QLineEdit*, 5> edits;
};

} // namespace verification_automation
