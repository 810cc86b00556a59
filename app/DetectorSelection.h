#pragma once
// What the detector characteristic dialog does: shows the file each input's characteristic was
// loaded from, and loads a picked file into one input or into all three. A file picked outside
// the detectors folder is first copied into it (replacing a file of that name).
//
// The characteristics are the device object's, shared with the running filters and windows: a
// reload publishes the new table at once (CalculateData swaps it safely while a worker thread
// reads), and a load that fails keeps the old table and path. GUI thread only.
#include <array>
#include <string>

class CalculateData;

class IDetectorSelectionView {
public:
    virtual ~IDetectorSelectionView() = default;
    // Shows the path text of input 0 (A), 1 (B) or 2 (R).
    virtual void ShowPathText(int input, const std::string& text) = 0;
};

class DetectorSelection {
public:
    DetectorSelection(CalculateData& a, CalculateData& b, CalculateData& r, IDetectorSelectionView& view);

    // Shows the path of every input.
    void ShowDetectorPaths();
    // The user pressed "Изменить" of an input: asks for a file (through the message service)
    // and loads it into that input, or into all three when `oneForAll`; a choice that changed is
    // written to k5t.ini at once, and a failure to write it is told (file and reason).
    void LoadClicked(int input, bool oneForAll);

private:
    void ShowDetectorPath(int input);
    std::string IntoDetectorsFolder(const std::string& picked);
    void SaveChoice();

    std::array<CalculateData*, 3> detectors_;
    IDetectorSelectionView& view_;
};
