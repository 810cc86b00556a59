#pragma once
// The left and right calibration sets of a measurement window, each with a validity flag and a
// short display name: stored from a calibration run, saved and loaded as calibration-set files,
// and resampled onto the current sweep for the device filter. The manager takes no lock: a side
// must not be stored, loaded or deleted while the device filter applies it.
#include "engine/CalibData.h"
#include "engine/CalibDataVisitor.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using TCalibDataList = std::vector<std::unique_ptr<CalibData>>;

// Sets kept by the window controller beside its manager; deleting the state deletes them.
class CalibDataManagerState {
public:
    TCalibDataList sets;
    void ClearSets() { sets.clear(); }
};

// What the window shows of one side.
struct CalibSideState {
    std::string name;
    bool hasValues = false; // the set holds a count above 0, whatever the validity flag says
    double power = 0;       // dBm
    int mode = 0;
    int input = 0;
    double start = 0; // MHz
    double stop = 0;  // MHz
    std::uint32_t points = 0;
};

// The display name of a calibration file: its name without the folder, cut before the first
// "." and to 10 characters.
std::string ShortCalibName(const std::filesystem::path& path);

class CalibDataManager {
public:
    CalibDataManager();
    // Empties the state's list when a state is set.
    ~CalibDataManager();
    CalibDataManager(const CalibDataManager&) = delete;
    CalibDataManager& operator=(const CalibDataManager&) = delete;

    // Remembers the state (not owned).
    void SetState(CalibDataManagerState* state) { state_ = state; }

    // The side takes over the given set's values and header; the given set is left without
    // values. The side becomes valid.
    bool SetLeftCalib(CalibData& set) { return SetCalib(false, set); }
    bool SetRightCalib(CalibData& set) { return SetCalib(true, set); }

    // Resamples the side onto the target (linear visitor with interpolation, exact-points
    // visitor without). False, target untouched, when the side is not valid.
    bool ApplyLeftCalib(CalibData& target, bool useInterpolation) const
    {
        return ApplyCalib(false, target, useInterpolation);
    }
    bool ApplyRightCalib(CalibData& target, bool useInterpolation) const
    {
        return ApplyCalib(true, target, useInterpolation);
    }

    // False when the side is not valid or the file was not written; otherwise the side is named
    // after the file.
    bool SaveLeft(const std::filesystem::path& path) { return Save(false, path); }
    bool SaveRight(const std::filesystem::path& path) { return Save(true, path); }
    // False, nothing changed, when the file cannot be loaded; otherwise the side holds the file's
    // set, is named after the file and becomes valid.
    bool LoadLeft(const std::filesystem::path& path) { return Load(false, path); }
    bool LoadRight(const std::filesystem::path& path) { return Load(true, path); }

    // `right` false is the left side, true the right one.
    CalibSideState GetSideState(bool right) const;
    int GetMeasMode(bool right) const { return SideOf(right).set.mode; }
    int GetInputChannel(bool right) const { return SideOf(right).set.input; }
    double GetPowerLevel(bool right) const { return SideOf(right).set.power; }

private:
    struct Side {
        CalibData set;
        bool valid = false;
        std::string name;
    };

    Side& SideOf(bool right) { return right ? right_ : left_; }
    const Side& SideOf(bool right) const { return right ? right_ : left_; }
    bool SetCalib(bool right, CalibData& set);
    bool ApplyCalib(bool right, CalibData& target, bool useInterpolation) const;
    bool Save(bool right, const std::filesystem::path& path);
    bool Load(bool right, const std::filesystem::path& path);

    Side left_;
    Side right_;
    CalibDataManagerState* state_ = nullptr;
    CalibDataLinearVisitor linearVisitor_;
    work_points_only_visitor exactPointsVisitor_;
};
