#pragma once
// The verification form's test station: data folders of the test's own holding the sample
// verification tables, the emulator on a free loopback port with its time passing at once, an
// instrument connected to it, the detector characteristic, and a driver that walks the
// procedure the way the operator does.
#include "app/AppTestSupport.h"
#include "components/qt/QtGuiInvoker.h"
#include "engine/CalculateData.h"
#include "link/CommandExchanger.h"
#include "link/EthernetInterface.h"
#include "link/K5THardWare.h"
#include "support/QtTestSupport.h"
#include "engine/EventingTackingThread.h"
#include "verification/act_dev_base.h"
#include "verification/qt/Tfrm_verif_aut.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace verif_form_test {

namespace fs = std::filesystem;
using namespace verification_automation;

// The threads of this process, leaving out the pool Qt keeps for its own helpers.
inline int ThreadCount()
{
    int count = 0;
    for (const auto& entry : fs::directory_iterator("/proc/self/task"))
        count += app_test::ReadFile(entry.path() / "comm") == "Thread (pooled)\n" ? 0 : 1;
    return count;
}

// The test's folders with the sample verification tables in Data/verif_aut.
struct VerificationFolders : app_test::TestFolders {
    VerificationFolders()
    {
        fs::copy(fs::path(K5T_SOURCE_DIR) / "verification/Data/verif_aut", Tables());
    }
    fs::path Tables() const { return Data() / "verif_aut"; }
    fs::path Report() const { return Data() / "report.html"; }
};

// An instrument of the emulator, connected and identified.
struct Instrument {
    explicit Instrument(std::uint16_t port)
        : exchanger(std::make_unique<EthernetInterface>("127.0.0.1", port)), hardware(&exchanger)
    {
        connected = hardware.ConnectAndIdentify() == 0;
    }
    CommandExchanger exchanger;
    K5THardWare hardware;
    bool connected = false;
};

inline CalculateData& Detector()
{
    static CalculateData detector(fs::path(K5T_SOURCE_DIR) / "engine/Data/calibr.txt");
    return detector;
}

inline QPlainTextEdit& Memo(QWidget& form, int page)
{
    static const char* const memos[] = {"mem_pic", "mem_pb", "mem_one_inp", "mem_txt",
                                        "mem_chart", "mem_rep", "mem_clb_params"};
    return *form.findChild<QPlainTextEdit*>(memos[page]);
}

template <class T>
T& Find(QWidget& form, const char* name)
{
    T* found = form.findChild<T*>(name);
    if (!found)
        throw std::runtime_error(std::string("no control ") + name);
    return *found;
}

// The page of an instrument error: the shared error step with its composed text.
inline bool IsErrorPage(const acts_base* step)
{
    return step && step->get_name().starts_with("Во время работы с прибором произошла следующая ошибка: ");
}

inline acts_base* CurrentStep(const Tfrm_verif_aut& form)
{
    for (acts_base* step : form.steps())
        if (step->is_current())
            return step;
    return nullptr;
}

// The operator: reads the page and its memo, types where the operator types, clicks Next and
// waits for the next step. Typed readings are kept by memo text in the order typed.
class Operator {
public:
    explicit Operator(Tfrm_verif_aut& form) : form(form) {}

    // What the operator types on a reading page (memo text, n-th reading of that memo): a
    // text, or nothing to keep the preset.
    std::function<std::string(const std::string& memo, int n, const std::string& preset)> reading;
    // Called on each step before its Next; false stops the walk there.
    std::function<bool(acts_base& step, const std::string& memo)> before_next;

    // Walks until "Поверка завершена" (true), an error page, a stop or the time is out.
    bool WalkToEnd(int step_limit = 200)
    {
        for (int i = 0; i < step_limit; ++i) {
            acts_base* step = WaitForStep();
            if (!step)
                return false;
            const std::string memo = Memo(form, form.get_page_index()).toPlainText().toStdString();
            if (memo == "Поверка завершена")
                return true;
            if (IsErrorPage(step))
                return false;
            if (before_next && !before_next(*step, memo))
                return false;
            Type(memo);
            if (!Next(step))
                return false;
        }
        return false;
    }

    // The step in front once it accepts Next (device steps wait for their result) and its
    // stage's thread, when resumed, has begun to run: a stop requested before that start is
    // never answered, so the operator here, unlike a hasty one, waits for it.
    acts_base* WaitForStep(int ms = 60000)
    {
        auto& next = Find<QPushButton>(form, "but_next");
        test_support::WaitUntil(
            [&] {
                acts_base* step = CurrentStep(form);
                return step && Running(step) &&
                       (next.isEnabled() || IsErrorPage(step) ||
                        step->get_name() == "Поверка завершена");
            },
            ms);
        return CurrentStep(form);
    }

    // Clicks Next (Back) and waits until another step is in front.
    bool Next(acts_base* step) { return Click("but_next", step); }
    bool Back(acts_base* step) { return Click("but_prev", step); }
    bool Click(const char* button, acts_base* step)
    {
        QTest::mouseClick(&Find<QPushButton>(form, button), Qt::LeftButton);
        return test_support::WaitUntil(
            [&] {
                acts_base* now = CurrentStep(form);
                return now && now != step;
            },
            60000);
    }

    std::map<std::string, std::vector<std::string>> typed;

private:
    static bool Running(acts_base* step)
    {
        auto* device = dynamic_cast<act_dev_base*>(step);
        auto* thread = device ? device->get_thread() : nullptr;
        return !thread || thread->Suspended() || thread->State().Current() == 1;
    }

    void Type(const std::string& memo)
    {
        if (!reading || form.get_page_index() != 2)
            return;
        auto& edit = Find<QLineEdit>(form, "edt_val");
        std::vector<std::string>& texts = typed[memo];
        const std::string text =
            reading(memo, static_cast<int>(texts.size()), edit.text().toStdString());
        if (text.empty())
            return;
        edit.clear();
        QTest::keyClicks(&edit, QString::fromStdString(text));
        texts.push_back(text);
    }

    Tfrm_verif_aut& form;
};

} // namespace verif_form_test
