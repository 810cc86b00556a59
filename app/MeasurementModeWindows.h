#pragma once
// Plugs the two measurement windows into the device object's mode start: "sg" (transmission
// and reflection over frequency) and "dm" (power sweep) get their builders, which open the
// window in the main window's MDI area (or on its own without one) and hand the controller to
// the device object. Called once by the program at start.
namespace windows {

void RegisterMeasurementWindows();

} // namespace windows
