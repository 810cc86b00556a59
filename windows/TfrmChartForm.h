#pragma once
// The measurement window's Qt form: the chart, the toolbars, the menu and the docked parameter
// panel with its five pages, every control named as profiles know it. It only builds its
// widgets and binds their signals to the window logic (ChartWindow), which owns it. Placed in an
// MDI area it lives in a sub-window that never deletes itself: closing the sub-window runs the
// bound close handler once the close event has returned, and the form's deletion takes the
// sub-window with it. Toolbar and dock positions are kept under "ToolsState". The form also
// gives the window commands their beep, the chart's markers, the hot-profile menu and the
// program's dialogs it is given (ChartFormServices); a command whose dialog it was not given
// stays disabled.
#include "documents/qt/QtProfileControls.h"
#include "windows/QtChartPanel.h"
#include "windows/QtFormControls.h"
#include "windows/QtMemoryToolbar.h"
#include "windows/WindowInterfaces.h"
#include "windows/WindowServices.h"

#include <QMainWindow>

#include <map>
#include <memory>
#include <vector>

class QMenu;
class QMdiArea;
class QMdiSubWindow;
class QTabWidget;

namespace windows {


class TfrmChartForm : public QMainWindow, public IChartFormView, private IWindowCommandsView {
    Q_OBJECT
public:
    // With an MDI area the form goes into a new sub-window of it.
    explicit TfrmChartForm(QMdiArea* area = nullptr, ChartFormServices services = {});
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
    IWindowCommandsView& Commands() override { return *this; }

    QMdiSubWindow* SubWindow() const { return subWindow; }

protected:
    // The toolbar visibility menu.
    QMenu* createPopupMenu() override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildChart();
    void BuildMenuAndToolbars();
    void BuildPages();
    void BindChecks(ChartWindow& window);
    void BindDisplay(ChartWindow& window);
    void BindCommands(ChartWindow& window);
    void RequestClose();
    void FillToolbarsMenu(QMenu* menu);
    // The menu's and toolbars' actions of the window commands.
    void BuildCommandActions(QMenu* settings);

    // IWindowCommandsView
    void Beep() override;
    IWindowMarkers& Markers() override;
    IParamsDialog* ParamsDialog() override { return services.paramsDialog.get(); }
    void BuildHotProfilesMenu(const THotProfilesList& list, std::function<void(int)> load) override;
    void EditHotProfiles(THotProfilesList& list) override;
    std::optional<std::pair<int, int>> ChooseS2PTraces(const std::vector<std::string>& titles) override;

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
    ChartFormServices services;
    std::unique_ptr<IWindowMarkers> markers;
    QMenu* hotProfilesMenu = nullptr;
    QObject* hotProfileActions = nullptr; // the hot-profile menu's actions
};

} // namespace windows
