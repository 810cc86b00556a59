#pragma once
// The dialogs the program's start-up creates once for the whole run: the about box, the
// Touchstone trace selector, the profiles dialog and the hot-profile editor. main() keeps one
// instance (after the application object, before the main window); windows reach it through
// ProgramDialogs::Current(), which is null while none exists. GUI thread only.
#include <memory>

class TAboutBox;
class Tfrm_hot_profiles;
class Tfrm_profiles_control;
class Tfrm_to_s2p_save_lines_selector;

class ProgramDialogs {
public:
    ProgramDialogs();
    ~ProgramDialogs();
    ProgramDialogs(const ProgramDialogs&) = delete;
    ProgramDialogs& operator=(const ProgramDialogs&) = delete;

    static ProgramDialogs* Current();

    TAboutBox& AboutBox() { return *about_; }
    Tfrm_to_s2p_save_lines_selector& S2PSelector() { return *selector_; }
    Tfrm_profiles_control& Profiles() { return *profiles_; }
    Tfrm_hot_profiles& HotProfiles() { return *hotProfiles_; }

private:
    std::unique_ptr<TAboutBox> about_;
    std::unique_ptr<Tfrm_to_s2p_save_lines_selector> selector_;
    std::unique_ptr<Tfrm_profiles_control> profiles_;
    std::unique_ptr<Tfrm_hot_profiles> hotProfiles_;
};
