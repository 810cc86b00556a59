#pragma once
// For a test program of its own that links ThreadAllocations.cpp: its operator new counts the
// allocations each thread makes.
namespace test_support {

// The allocations this thread has made so far.
long ThreadAllocations();

} // namespace test_support
