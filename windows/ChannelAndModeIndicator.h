#pragma once
// Keeps the input combo and the mode combo of one display channel consistent: which inputs can
// be chosen (a ratio input on the other side offers all five here), which modes fit the chosen
// input, and the codes the filters take for the texts. Each side's indicator is linked to the
// other's. Codes: input "A" 1, "B" 2, "R" 3, "A/R" 4, "B/R" 5; mode "Мощность" 0,
// "Модуль КП" 1, "Модуль КО" 2, "КСВ" 3. A power-sweep window offers "A", "B", "R" and the one
// mode "Свип по М." (disabled, no code) and never changes the other side.
#include "windows/FormControls.h"

#include <cstdint>
#include <string>
#include <vector>

namespace nsAuxiliaryClassesForWorkWithVCL {

class ChannelAndModeIndicator {
public:
    // Fills the combos (not owned) and selects the initial indexes.
    ChannelAndModeIndicator(windows::IComboBox& modeCombo, windows::IComboBox& inputCombo,
                            ChannelAndModeIndicator* other, int inputIndex, int modeIndex,
                            bool powerSweep);

    void SetOther(ChannelAndModeIndicator* indicator) { other = indicator; }

    // The user chose an input (or SetInput did): the mode list and the other side's inputs follow.
    void OnInputChanged(const std::string& text);
    // False, code unchanged, when the combo's text is not in the list in use.
    bool GetInput(std::uint8_t& code) const;
    bool GetMode(std::uint8_t& code) const;
    void SetInput(int code);
    void SetMode(int code);

private:
    void UseChannelList(int list);

    std::vector<std::string> channelLists[3];
    std::vector<std::string> directModes;
    std::vector<std::string> ratioModes;
    int channelListInUse = 0;
    windows::IComboBox& modeCombo;
    windows::IComboBox& inputCombo;
    ChannelAndModeIndicator* other;
    const bool powerSweep;
    bool ratioModesInUse = false;
};

// Replaces the combo's items keeping the selected text when the new items hold it (the last
// such item), else selecting the first.
void ReplaceItemsKeepingSelection(windows::IComboBox& combo, const std::vector<std::string>& items);

} // namespace nsAuxiliaryClassesForWorkWithVCL
