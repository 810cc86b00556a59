#pragma once
// The service tool's window: every control of the form built from the control table (named as
// the form names them), laid out as the connection group and log on the right and the pages
// on the left; its logic is ClientUnit, its connection QtClientSocket. The binding only passes
// clicks, choices, cell edits, keys and double clicks on to the logic by the control's name.
#include "client/ClientUnit.h"
#include "client/QtClientSocket.h"
#include "client/QtControls.h"

#include <QTimer>
#include <QWidget>

#include <memory>

class QTabWidget;
class QCustomPlot;
class QFormLayout;

namespace client {

struct ControlSpec;

inline constexpr int kMinimumWidth = 720;
inline constexpr int kMinimumHeight = 380;

class TfK5T04 : public QWidget {
    Q_OBJECT
public:
    explicit TfK5T04(QWidget* parent = nullptr);
    ~TfK5T04() override;

    ClientUnit& Unit() { return *unit_; }
    QtClientSocket& Socket() { return socket_; }

    static constexpr int kKeepConnectMs = 90000;
    static constexpr int kPollMs = 1000;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Closing the window ends the program: the connection closes, a wait in progress ends and
    // no box comes up any more.
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildControls();
    void BuildTimers();
    QWidget* Create(const ControlSpec& spec);
    void Place(const ControlSpec& spec, QWidget* widget);
    void Bind(QWidget* widget);
    void PlaceExtremumList();
    void BindCalibration();

    QTabWidget* pages_ = nullptr;
    QCustomPlot* chart_ = nullptr;
    QFormLayout* rightColumn_ = nullptr;
    QFormLayout* leftColumn_ = nullptr;
    QtClientSocket socket_;
    QTimer* keepConnect_ = nullptr; // "TimerKeepConnect": keep-alive, 90 s
    QTimer* poll_ = nullptr;        // "Timer1": socket poll, 1 s
    std::unique_ptr<QtControls> controls_;
    std::unique_ptr<ClientUnit> unit_;
};

} // namespace client
