#pragma once
// The one operation through which the program-settings form tells the main window that a
// setting it follows has changed.
class i_mediator {
public:
    virtual ~i_mediator() = default;
    virtual void SettingsChanged() = 0;
};
