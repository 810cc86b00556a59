/*
 * Keeps two independent calibration sides and routes each operation to one of them through the
 * `right` flag. A side must be stored or loaded before it can be applied or saved, and its name
 * changes only after a file operation has succeeded.
 */
#include "engine/CalibDataManager.h"

namespace {

constexpr std::size_t kShortNameLength = 10;

// The length in bytes of the first `count` UTF-8 characters of a text.
std::size_t Utf8PrefixBytes(const std::string& text, std::size_t count)
{
    std::size_t bytes = 0;
    for (std::size_t chars = 0; bytes < text.size() && chars < count; ++chars) {
        // Steps over a lead byte and its continuation bytes (10xxxxxx), so no character is split:
        // ten two-byte Cyrillic letters give 20.
        do
            ++bytes;
        while (bytes < text.size() && (static_cast<unsigned char>(text[bytes]) & 0xC0) == 0x80);
    }
    return bytes;
}

} // namespace

std::string ShortCalibName(const std::filesystem::path& path)
{
    std::string name = path.filename().string();
    name = name.substr(0, name.find('.'));
    return name.substr(0, Utf8PrefixBytes(name, kShortNameLength));
}

CalibDataManager::CalibDataManager()
{
    left_.name = "Калиб_Л";
    right_.name = "Калиб_П";
}

CalibDataManager::~CalibDataManager()
{
    // The state is not owned but is used here, so it must outlive the manager or be unset first.
    if (state_)
        state_->ClearSets();
}

bool CalibDataManager::SetCalib(bool right, CalibData& set)
{
    Side& side = SideOf(right);
    side.set.TakeFrom(set);
    side.valid = true;
    return true;
}

bool CalibDataManager::ApplyCalib(bool right, CalibData& target, bool useInterpolation) const
{
    const Side& side = SideOf(right);
    if (!side.valid)
        return false;
    // The cast gives both branches a common type; two sibling classes have none.
    const CalibDataVisitor& visitor =
        useInterpolation ? static_cast<const CalibDataVisitor&>(linearVisitor_) : exactPointsVisitor_;
    // The exact-points visitor may change the target's start, stop and points and reallocate its
    // values.
    visitor.Visit(side.set, target);
    return true;
}

bool CalibDataManager::Save(bool right, const std::filesystem::path& path)
{
    Side& side = SideOf(right);
    if (!side.valid || side.set.SaveToFile(path) != 0)
        return false;
    side.name = ShortCalibName(path);
    return true;
}

bool CalibDataManager::Load(bool right, const std::filesystem::path& path)
{
    Side& side = SideOf(right);
    if (side.set.LoadFromFile(path) != 0)
        return false;
    side.name = ShortCalibName(path);
    side.valid = true;
    return true;
}

CalibSideState CalibDataManager::GetSideState(bool right) const
{
    const Side& side = SideOf(right);
    // The order follows the fields of CalibSideState.
    return {side.name,      side.set.Count() > 0, static_cast<double>(side.set.power),
            side.set.mode,  side.set.input,       side.set.start,
            side.set.stop,  side.set.points};
}
