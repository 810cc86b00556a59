#pragma once
// A connection scheme shown on the picture panel.
#include "verification/act_dev_base.h"

namespace verification_automation {

class gui_pic_panel;

class act_show_img : public acts_base, public seq_item {
public:
    // picture: the name of the form's image to show.
    act_show_img(gui_pic_panel* panel, std::string name, std::string item_text, int item_flag,
                 std::string picture);

protected:
    void on_activate() override;

private:
    gui_pic_panel* pic_panel;
    std::string picture;
};

} // namespace verification_automation
