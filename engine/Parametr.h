#pragma once
// One named filter parameter and the helpers on a filter's parameter list. A window fills the
// list by name before every ApplySettings; the filter writes the values it accepted back.
#include "platform/Variant.h"

#include <string>
#include <vector>

class Parametr {
public:
    Parametr(std::string name, platform::Variant value);

    const std::string& GetName() const { return name; }
    // The value; reading clears the changed flag.
    platform::Variant GetParamValue();
    // Writes the value and sets the changed flag.
    void SetParamValue(platform::Variant v);
    bool IsChanged() const { return changed; }

private:
    const std::string name;
    platform::Variant value;
    bool changed = true;
};

// A filter's parameters: pointers to objects the filter owns, in the filter's order. Whoever
// fills the list changes the filter's values.
using ParamsList = std::vector<Parametr*>;

// The first parameter of that name gets the value when its current value differs (read
// through GetParamValue, so an equal value still clears the changed flag); an unknown name is
// ignored.
void SetParamByName(const ParamsList& list, const std::string& name, const platform::Variant& value);
// The first parameter of that name, or null.
Parametr* FindParam(const ParamsList& list, const std::string& name);
// Deletes every parameter of the list and empties it.
void DeleteParams(ParamsList& list);
