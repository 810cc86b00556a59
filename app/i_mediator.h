#pragma once
// The one-operation interface through which the program-settings form tells the main window
// that a setting changed (the main window shows or hides its toolbar).
class i_mediator {
public:
    virtual ~i_mediator() = default;
    virtual void SettingsChanged() = 0;
};
