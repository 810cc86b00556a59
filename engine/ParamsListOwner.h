#pragma once
// Owns the parameters of a filter's list (the list itself is the filter's): deletes them on
// destruction, and sets and reads them by name.
#include "engine/Parametr.h"

class ParamsListOwner {
public:
    explicit ParamsListOwner(ParamsList* list) : list(list) {}
    ParamsListOwner(const ParamsListOwner&) = delete;
    ParamsListOwner& operator=(const ParamsListOwner&) = delete;
    ~ParamsListOwner() { DeleteParams(*list); }

    // Writes the value when it differs; an unknown name throws platform::Exception.
    void SetValue(const std::string& name, const platform::Variant& value);
    // The value (clearing the changed flag); an unknown name throws platform::Exception.
    platform::Variant GetValue(const std::string& name);

private:
    ParamsList* list;
};
