#pragma once
// The verification form: the MDI child window in which a -04 (model 1) or -18 (any other model)
// verification runs. Its work area is a stack of template pages (pc_wrk_pnls); the panels of
// the procedure bring one page forward at a time and bind the Back, Next and Exit buttons of
// the control group. The constructor builds the whole procedure (create_verif_seq) and makes
// its first step current; a reference-load table that cannot be read makes it throw
// std::runtime_error with nothing left behind.
//
// The form owns the panels, every step (the error step and the end of an aborted procedure
// included), the detector records of the calibration filters and, through the stages' owning
// steps, every worker thread. Its destruction first stops and joins every stage's thread (the
// threads may still call into the steps and the chart meanwhile), then deletes the panels, the
// steps and the detector records. Closing the window while the procedure runs only minimises
// it; once the procedure has ended (left with «Выход», or finished) closing frees the instrument
// through the release set, and the device object deletes the form. GUI thread only.
#include "verification/qt/qt_panel.h"

#include <QMdiSubWindow>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class CalculateData;
class K5THardWare;
class QStackedWidget;
class detectors_base;
namespace components {
class TZlvChart;
}
namespace platform {
class IGuiInvoker;
}
namespace windows {
class QtChartPanel;
class QtProgressBar;
}

namespace verification_automation {

class verif_seq_builder;

class Tfrm_verif_aut : public QMdiSubWindow, public panel_host {
    Q_OBJECT
public:
    // The instrument and the detector characteristics of inputs A, B, R belong to the caller
    // and must outlive the form; the invoker carries the worker threads' synchronised calls.
    Tfrm_verif_aut(QWidget* owner, std::uint8_t model, K5THardWare* instrument, CalculateData* a,
                   CalculateData* b, CalculateData* r, platform::IGuiInvoker& invoker);
    ~Tfrm_verif_aut() override;

    void show_page(int index) override;
    QPushButton* next_button() override { return but_next; }
    QPushButton* back_button() override { return but_prev; }
    QPushButton* exit_button() override { return but_exit; }
    QLabel* image(const std::string& name) override;

    // The index of the template page in front; -1 before the first step shows.
    int get_page_index() const { return page_index; }
    // Every step, in the order the builder made them (the error step included).
    std::vector<acts_base*> steps() const;
    // The procedure has ended: its aborted end or its last step is in front.
    bool ended() const;
    // What frees the instrument when the window is closed after the procedure's end.
    void set_release(std::function<void()> release) { release_instrument = std::move(release); }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    friend class verif_seq_builder;

    // What the form owns, released in the order of the file's head.
    struct owned_objects {
        ~owned_objects();
        std::vector<std::unique_ptr<gui_base_panel>> panels;
        std::vector<std::unique_ptr<acts_base>> actions;
        std::vector<std::unique_ptr<detectors_base>> detectors;
        std::unique_ptr<procedure_exit> exit;
    };

    acts_base* create_verif_seq(std::uint8_t model, K5THardWare* instrument, CalculateData* a,
                                CalculateData* b, CalculateData* r);
    void build_pages();
    QWidget* add_page(const char* name);
    void build_picture_page();
    void build_progress_page();
    void build_one_input_page();
    void build_text_page();
    void build_chart_page();
    void build_report_page();
    void build_calibration_page();
    void build_scheme_pages();
    QWidget* build_buttons();

    platform::IGuiInvoker& invoker;
    int page_index = -1;
    std::function<void()> release_instrument;
    // The end of an aborted procedure and the chain's last step, set by the builder.
    acts_base* aborted_end = nullptr;
    acts_base* last_step = nullptr;

    QStackedWidget* pc_wrk_pnls = nullptr;
    QPushButton* but_prev = nullptr;
    QPushButton* but_next = nullptr;
    QPushButton* but_exit = nullptr;
    QPlainTextEdit* mem_pic = nullptr;
    QLabel* img_connect_sch = nullptr;
    QPlainTextEdit* mem_pb = nullptr;
    QProgressBar* pb_clb = nullptr;
    QPlainTextEdit* mem_one_inp = nullptr;
    QLabel* lab_val = nullptr;
    QLineEdit* edt_val = nullptr;
    QPlainTextEdit* mem_txt = nullptr;
    QPlainTextEdit* mem_chart = nullptr;
    components::TZlvChart* zlv_chart = nullptr;
    QPlainTextEdit* mem_rep = nullptr;
    std::array<QLineEdit*, 5> rep_edits{}; // temperature, humidity, pressure, number, file name
    QPlainTextEdit* mem_clb_params = nullptr;
    std::array<QLineEdit*, 5> clb_edits{}; // upper, lower frequency, points, level, averaging
    std::array<QLabel*, 5> clb_labels{};
    QComboBox* cmb_clb_chan = nullptr;

    // The sinks' views of the chart and the progress bar; they outlive the threads.
    std::unique_ptr<windows::QtChartPanel> chart_view;
    std::unique_ptr<windows::QtProgressBar> progress_view;
    owned_objects owned;
};

} // namespace verification_automation
