/*
 * Keeps the form's description in constant tables and hands them out as spans. Controls are tied
 * together by name alone: the same strings appear in the spin edit table, the page groups, the two
 * name lists and the code that reads the controls. A renamed control therefore has to change in
 * each place that uses it, odd spellings included. The spans own nothing and point into arrays
 * that live as long as the program.
 */
#include "windows/ChartFormLayout.h"

namespace windows {

namespace {

// The columns are name, default, minimum, maximum, step and decimals. A row with 0, 0 as its range
// has no limit: edtPowerLev starts at -10 although both its bounds are 0. Some defaults depend on
// each other: edt_cnt_freq is the middle of the default range, (10 + 4000) / 2 = 2005, and
// edt_delta_freq its width, 4000 - 10 = 3990, so they must change together with edtMinFreq and
// edtMaxFreq.
const SpinEditSpec spinEdits[] = {
    {"edtMinFreq", 10, 0.000001, 100000, 10, 3},
    {"edtMaxFreq", 4000, 0.000001, 100000, 10, 3},
    {"edt_cnt_freq", 2005, 0.000001, 100000, 10, 3},
    {"edt_delta_freq", 3990, 0.000001, 100000, 10, 3},
    {"edtPointsNumber", 501, 3, 5001, 10, 0},
    {"edtPowerLev", -10, 0, 0, 0.5, 2},
    {"edtAverage", 3, 1, 15, 1, 0},
    {"edt_fixed_frequency", 90, 0.000001, 20000, 1, 3},
    {"edtLeftFrameAverage", 1, 1, 15, 1, 0},
    {"edtRightFrameAverage", 1, 1, 15, 1, 0},
    {"edtSmoothingLeft", 0, 0, 20, 1, 0},
    {"edtDelay", 0, 0, 500, 1, 0},
    {"edt_min_power", -7, 0, 0, 0.1, 1},
    {"edt_max_power", 7, 0, 0, 0.1, 1},
    {"edt_power_step", 1, 0, 0, 0.1, 1},
    {"edt_power_freq", 10, 10, 100000, 1, 3},
    {"edtMaxL", 20, 0, 0, 1, 2},
    {"edtMinL", -55, 0, 0, 1, 2},
    {"edtMaxR", 20, 0, 0, 1, 2},
    {"edtMinR", -55, 0, 0, 1, 2},
    {"edt_min_calib_freq", 10, 0, 0, 10, 3},
    {"edt_max_calib_freq", 4000, 0, 0, 10, 3},
    {"edt_calib_points_num", 501, 0, 0, 10, 0},
    {"mse_dm_clb_stt_pwr", -10, 0, 0, 1, 1},
    {"mse_dm_clb_stp_pwr", 10, 0, 0, 1, 1},
    {"mse_dm_clb_pwr_stp", 1, 0, 0, 1, 1},
    {"edt_sync_out_duration", 1, 0, 0, 1, 0},
    {"edt_internal_synchrogenerator_high_time", 0.1, 0, 500000, 0.1, 1},
    {"edt_internal_synchrogenerator_low_time", 0.1, 0, 500000, 0.1, 1},
    {"edt_power_calibration_lelvel", -10, 0, 0, 1, 1},
    {"edt_top_axis_offset", 0, 0, 0, 10, 3},
    {"edt_top_axis_min", 10, 0, 0, 10, 3},
    {"edt_top_axis_max", 4000, 0, 0, 10, 3},
    {"edtRefLevelL", 0, 0, 0, 1, 2},
    {"edtRefScaleL", 10, 0, 0, 1, 2},
    {"edtRefPosL", 5, 0, 10, 1, 0},
    {"edtRefLevelR", 0, 0, 0, 1, 2},
    {"edtRefScaleR", 10, 0, 0, 1, 2},
    {"edtRefPosR", 5, 0, 10, 1, 0},
};

// The group arrays have to be objects of their own with static lifetime, because a PageSpec only
// refers to them through a span. Button1 is listed like a group, so whatever is applied to the
// groups of this page reaches it as well.
const char* const deviceGroups[] = {"gbFreqParams", "gb_measure", "gb_delay", "gb_interframe_processing",
                                    "gb_dyn_meas_params", "Button1"};
const char* const graphGroups[] = {"gb_left_ind_channel", "gb_right_ind_channel", "gb_s2p", "gb_top_axis",
                                   "gb_axis_mode"};
const char* const calibrateGroups[] = {"gbCalibParams", "gbCurrentCalubState", "gb_mode", "gb_calib_freq_band",
                                       "gb_dm_clb_swp_prms", "grb_att_clb"};
const char* const syncGroups[] = {"gb_sync_in", "gb_sync_out", "gb_ext_ref_gen", "gb_internal_synchrogenerator"};
const char* const powerCalibGroups[] = {"gb_power_calib_level", "gb_power_calib", "gb_power_calib_result"};

// Each array converts to a span with its own length, so adding a group to an array needs no change
// here.
const PageSpec pages[] = {
    {"tsDeviceParams", "Параметры прибора", deviceGroups},
    {"tsGraphParams", "График", graphGroups},
    {"tsCalibrate", "Калибровка", calibrateGroups},
    {"ts_synchronization", "Синхронизация", syncGroups},
    {"TabSheet1", "Опция 40", powerCalibGroups},
};

// Only part of the spin edit table: the axis limits such as edtMaxL and the frequency calibration
// edits such as edt_min_calib_freq are left out, so their validation announces nothing through
// this list.
const char* const paramSpinEdits[] = {
    "edtMinFreq", "edtMaxFreq", "edt_cnt_freq", "edt_delta_freq", "edtPointsNumber", "edtPowerLev",
    "edtAverage", "edt_fixed_frequency", "edtDelay", "edtLeftFrameAverage", "edtRightFrameAverage",
    "edtSmoothingLeft", "edt_min_power", "edt_max_power", "edt_power_step", "edt_power_freq",
    "mse_dm_clb_stt_pwr", "mse_dm_clb_stp_pwr", "mse_dm_clb_pwr_stp"};

// Mixes names from the spin edit table with controls that are not in it, such as Chart and
// cmbLeftMode. A new spin edit is not kept just by being added to spinEdits; its name has to be
// put here too.
const char* const registeredNames[] = {
    "chb_use_frequency_list", "chb_use_synth_frequency", "edt_fixed_frequency", "edtMinFreq", "edtMaxFreq",
    "edtPointsNumber", "edt_cnt_freq", "edt_delta_freq", "edtPowerLev", "edtAverage", "chb_use_adaptive_average",
    "edtDelay", "chb_use_filter", "edtLeftFrameAverage", "chb_left_frame_aver_max", "chb_left_frame_aver_min",
    "edtRightFrameAverage", "chb_right_frame_aver_max", "chb_right_frame_aver_min", "edt_min_power",
    "edt_max_power", "edt_power_step", "edt_power_freq", "chbEnabledL", "edtMaxL", "edtMinL",
    "chb_left_grid_enabled", "chbEnabledR", "edtMaxR", "edtMinR", "chb_right_grid_enabled", "chb_use_top_axis",
    "rbt_top_axis_offset", "rbt_top_axis_limits", "edt_top_axis_offset", "edt_top_axis_min", "edt_top_axis_max",
    "chb_top_axis_grid_enabled", "rbCalibChanRight", "rbCalibChanLeft", "chb_use_calib_interp",
    "edt_min_calib_freq", "edt_max_calib_freq", "edt_calib_points_num", "rbt_sync_in_not_used",
    "rbt_sync_in_start_interval", "rbt_sync_in_next_point", "rbt_sync_out_not_used", "rbt_sync_out_start_sweep",
    "rbt_sync_out_next_point", "rbt_sync_out_PPL_lock", "rbt_sync_out_translate_input", "chb_sync_out_inversion",
    "edt_sync_out_duration", "chb_use_ramp_gen", "chb_sync_in_inversion", "rbt_sync_in_start_measure",
    "chb_use_ext_ref_gen", "edt_power_calibration_lelvel", "chb_power_calibration_enabled", "Chart",
    "RadioButtonScaleAdaptive", "RadioButtonScaleFixed", "edtRefLevelL", "edtRefScaleL", "edtRefPosL",
    "edtRefLevelR", "edtRefScaleR", "edtRefPosR", "edtSmoothingLeft", "mse_dm_clb_stt_pwr", "mse_dm_clb_stp_pwr",
    "mse_dm_clb_pwr_stp", "cmbLeftChannel", "cmbLeftMode", "cmbLeftUnits", "cmbRightChannel", "cmbRightMode",
    "cmbRightUnits"};

} // namespace

std::span<const char* const> RegisteredControlNames() { return registeredNames; }

std::span<const SpinEditSpec> SpinEdits() { return spinEdits; }
std::span<const PageSpec> Pages() { return pages; }
std::span<const char* const> ParamSpinEdits() { return paramSpinEdits; }

} // namespace windows
