#pragma once
// For a test program of its own that links ThreadAllocations.cpp: its operator new counts the
// allocations each thread makes, and the bytes all threads hold.
namespace test_support {

// The allocations this thread has made so far.
long ThreadAllocations();
// The bytes that operator new has given out and operator delete has not taken back.
long long LiveBytes();

} // namespace test_support
