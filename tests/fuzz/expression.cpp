// Outside expression texts parsed and evaluated by the relation markers' interpreter over the
// variables of two markers and a titled trace. Nothing may crash, leak or hang.
#include "components/core/ExpressionInterpreter.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto interpreter = components::MakeMuParserInterpreter();
    for (const char* name : {"а.арг", "б.арг", "а.Модуль КП, дБ", "б.Модуль КП, дБ"}) {
        interpreter->AddVariable(name);
        interpreter->SetVariable(name, 1.5);
    }
    double value = 0;
    if (interpreter->Parse(std::string(reinterpret_cast<const char*>(data), size)) == 0)
        interpreter->Evaluate(value);
    return 0;
}
