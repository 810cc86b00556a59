# Runs the layer check on a tree of its own, which breaks each rule once (and the include rule
# again in a header and a source of each other C++ extension, with quotes and with angle
# brackets), and fails unless the check fails naming each break, and none of the includes the
# rules allow.
#   cmake -DCHECK=<CheckLayers.cmake> -DFIXTURE=<folder> -P CheckLayersTest.cmake
execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${FIXTURE} -P ${CHECK}
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
message("${output}")

set(breaks
  "engine/Filter.h: #include \"app/Shell.h\": engine may not include app"
  "engine/Filter.cpp: #include <QString>: engine is free of Qt"
  "app/Shell.cpp: #include \"extra/Tool.h\": extra/Tool.h lies in no folder of the layer table"
  "engine/Sweep.cc: #include <app/Shell.h>: engine may not include app"
  "engine/Sweep.hpp: #include \"app/Shell.h\": engine may not include app"
  "engine/Gain.hh: #include <QObject>: engine is free of Qt"
  "engine/Gain.cxx: #include \"app/Shell.h\": engine may not include app"
  "engine/Gain.ipp: #include <extra/Tool.h>: extra/Tool.h lies in no folder of the layer table"
  "folder circle: engine ↔ app"
  "engine → app: engine/Filter.h includes app/Shell.h"
  "app → engine: app/Shell.h includes engine/Filter.h"
  "folder circles: 1")
set(allowed "Filter.h: #include \"platform" "Filter.cpp: #include \"Filter.h\"" "app/Shell.h: #include"
  "Shell.cpp: #include \"Shell.h\"" "Sweep.cc: #include \"Sweep.hpp\"" "#include <platform" "#include <string>")

if(result EQUAL 0)
  message(SEND_ERROR "The check passed a tree that breaks the layers")
endif()
foreach(text IN LISTS breaks)
  string(FIND "${output}" "${text}" at)
  if(at EQUAL -1)
    message(SEND_ERROR "The check did not report: ${text}")
  endif()
endforeach()
foreach(text IN LISTS allowed)
  string(FIND "${output}" "${text}" at)
  if(NOT at EQUAL -1)
    message(SEND_ERROR "The check reported an allowed include: ${text}")
  endif()
endforeach()
