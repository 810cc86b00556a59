#pragma once
// The measurement window's Qt form: the chart, the toolbars, the menu and the docked parameter
// panel with its five pages, every control named as profiles know it. It only builds its
// widgets and binds their signals to the window logic (ChartWindow), which owns it. Placed in an
// MDI area it lives in a sub-window that never deletes itself: closing the sub-window runs the
// bound close handler once the close event has returned, and the form's deletion takes the
// sub-window with it. Toolbar and dock positions are kept under "ToolsState".
#include "app/QtProfileControls.h"
#include "windows/QtChartPanel.h"
#include "windows/QtFormControls.h"
#include "windows/QtMemoryToolbar.h"
#include "windows/WindowInterfaces.h"

#include <QMainWindow>

#include <map>
#include <memory>
#include <vector>

class QMdiArea;
class QMdiSubWindow;
class QTabWidget;

namespace windows {


class TfrmChartForm : public QMainWindow, public IChartFormView {
    Q_OBJECT
public:
    // With an MDI area the form goes into a new sub-window of it.
    explicit TfrmChartForm(QMdiArea* area = nullptr);
    ~TfrmChartForm() override;

    IFormControls& Controls() override { return *controls; }
    IChartPanel& Chart() override { return *chart; }
    IProgressBar& ProgressBar(const std::string& name) override;
    void BindClick(const std::string& name, Handler handler) override;
    void BindClose(Handler handler) override { closeHandler = std::move(handler); }
    void SetCaption(const std::string& caption) override;
    bool IsActiveChild() const override;
    ISyncWaitDialog& CreateSyncWaitDialog() override;
    void Bind(ChartWindow& window) override;
    IProfileControlOwner& ProfileControls() override { return profileControls; }

    QMdiSubWindow* SubWindow() const { return subWindow; }

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildChart();
    void BuildMenuAndToolbars();
    void BuildPages();
    void BindChecks(ChartWindow& window);
    void BindDisplay(ChartWindow& window);
    void RequestClose();

    components::TZlvChart* plot = nullptr;
    QTabWidget* pages = nullptr;
    QtMemoryToolbar* memoryBar = nullptr; // a child of the form
    QMdiSubWindow* subWindow = nullptr;
    std::unique_ptr<QtChartPanel> chart;
    std::unique_ptr<QtFormControls> controls;
    std::map<std::string, std::unique_ptr<QtProgressBar>> progressBars;
    std::map<std::string, QMetaObject::Connection> clicks;
    Handler closeHandler;
    QtProfileControlOwner profileControls{this};
    std::vector<std::unique_ptr<ISyncWaitDialog>> syncWaitDialogs;
    ChartWindow* chartWindow = nullptr; // the logic that owns this form
};

} // namespace windows
