// The device filter tests' recording instrument, built into this test program as well.
#include "chain/RecordingInstrument.cpp"
