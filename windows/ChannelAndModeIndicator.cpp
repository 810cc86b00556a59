/*
 * Ties each side's mode list to its own input, and the other side's input list to the same choice.
 * An input change enters through OnInputChanged, which swaps the mode list here and calls
 * UseChannelList on the linked indicator. The getters accept a text only if it stands in the list
 * in use and then turn it into a code. When both codes are set, SetInput has to come before
 * SetMode, because the mode's position depends on the selected input.
 */
#include "windows/ChannelAndModeIndicator.h"

#include <algorithm>

namespace nsAuxiliaryClassesForWorkWithVCL {

namespace {

const std::vector<std::string> InputTexts = {"A", "B", "R", "A/R", "B/R"};
const std::vector<std::string> ModeTexts = {"Мощность", "Модуль КП", "Модуль КО", "КСВ"};
const char* const PowerSweepMode = "Свип по М.";

int IndexOf(const std::vector<std::string>& list, const std::string& text)
{
    auto it = std::find(list.begin(), list.end(), text);
    return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

} // namespace

void ReplaceItemsKeepingSelection(windows::IComboBox& combo, const std::vector<std::string>& items)
{
    // The text is read first, since the new items replace the ones it was selected from.
    const std::string selected = combo.CurrentText();
    combo.SetItems(items);
    combo.SetCurrentIndex(0);
    auto it = std::find(items.rbegin(), items.rend(), selected);
    // Turns the reverse iterator into a forward index: a match on the last of five items gives 5 -
    // 1 = 4.
    if (it != items.rend())
        combo.SetCurrentIndex(static_cast<int>(items.rend() - it) - 1);
}

ChannelAndModeIndicator::ChannelAndModeIndicator(windows::IComboBox& modeCombo,
                                                 windows::IComboBox& inputCombo,
                                                 ChannelAndModeIndicator* other, int inputIndex,
                                                 int modeIndex, bool powerSweep)
    : modeCombo(modeCombo), inputCombo(inputCombo), other(other), powerSweep(powerSweep)
{
    if (powerSweep) {
        channelLists[0] = {"A", "B", "R"};
        directModes = {PowerSweepMode};
    } else {
        channelLists[0] = channelLists[1] = channelLists[2] = InputTexts;
        directModes = ModeTexts;
        // Power has no place among the ratio modes, and the order differs from ModeTexts, so a
        // position in this list is not a mode code.
        ratioModes = {"Модуль КО", "Модуль КП", "КСВ"};
    }
    inputCombo.SetItems(channelLists[0]);
    inputCombo.SetCurrentIndex(inputIndex);
    modeCombo.SetItems(directModes);
    if (powerSweep) {
        modeCombo.SetCurrentIndex(0);
        modeCombo.SetEnabled(false);
    } else {
        modeCombo.SetCurrentIndex(modeIndex);
    }
}

void ChannelAndModeIndicator::UseChannelList(int list)
{
    channelListInUse = list;
    ReplaceItemsKeepingSelection(inputCombo, channelLists[list]);
}

void ChannelAndModeIndicator::OnInputChanged(const std::string& text)
{
    if (powerSweep)
        return;
    const int input = IndexOf(InputTexts, text);
    if (input < 0)
        return;
    const bool ratio = input >= 3;
    // Inputs 3 and 4 are the ratios "A/R" and "B/R"; they pick the other side's lists 1 and 2
    // below, and a direct input picks list 0.
    ReplaceItemsKeepingSelection(modeCombo, ratio ? ratioModes : directModes);
    ratioModesInUse = ratio;
    if (other)
        other->UseChannelList(ratio ? input - 2 : 0);
}

bool ChannelAndModeIndicator::GetInput(std::uint8_t& code) const
{
    const int index = IndexOf(channelLists[powerSweep ? 0 : channelListInUse], inputCombo.CurrentText());
    if (index < 0)
        return false;
    code = static_cast<std::uint8_t>(IndexOf(InputTexts, inputCombo.CurrentText()) + 1);
    return true;
}

bool ChannelAndModeIndicator::GetMode(std::uint8_t& code) const
{
    const std::string text = modeCombo.CurrentText();
    if (IndexOf(ratioModesInUse ? ratioModes : directModes, text) < 0)
        return false;
    // The power-sweep mode is in the list in use but not in ModeTexts, so the result is true and
    // code stays as it was.
    const int mode = IndexOf(ModeTexts, text);
    if (mode >= 0)
        code = static_cast<std::uint8_t>(mode);
    return true;
}

void ChannelAndModeIndicator::SetInput(int code)
{
    if (code < 1 || code > 5)
        return;
    // The dependent lists are switched before the selection; code 4 announces "A/R" and then
    // selects index 3.
    OnInputChanged(InputTexts[code - 1]);
    inputCombo.SetCurrentIndex(code - 1);
}

void ChannelAndModeIndicator::SetMode(int code)
{
    const int input = inputCombo.CurrentIndex();
    if (input >= 0 && input <= 2) {
        if (code >= 0 && code <= 3)
            modeCombo.SetCurrentIndex(code);
        return;
    }
    // Goes through the text because the positions differ: code 1, "Модуль КП", is index 1 here,
    // and code 2, "Модуль КО", is index 0. Code 0 is ignored.
    if (code >= 1 && code <= 3)
        modeCombo.SetCurrentIndex(IndexOf(ratioModes, ModeTexts[code]));
}

} // namespace nsAuxiliaryClassesForWorkWithVCL
