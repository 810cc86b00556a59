/*
 * Hands the stored image name to the picture panel at every activation, so the panel gets this
 * step's picture whatever was set on it before.
 */
#include "verification/act_show_img.h"

#include "verification/gui_base_panel.h"

namespace verification_automation {

act_show_img::act_show_img(gui_pic_panel* panel, std::string name, std::string item_text,
                           int item_flag, std::string picture)
    : acts_base(panel, std::move(name)), seq_item(std::move(item_text), item_flag),
      pic_panel(panel), picture(std::move(picture))
{
}

void act_show_img::on_activate()
{
    pic_panel->set_picture(picture);
}

} // namespace verification_automation
