// Counts the bytes a piece of code takes from the heap through operator new: a test starts a meter,
// runs a loader and reads the peak. Linking this file into a test program replaces the global
// operator new and delete of that program (with malloc and free, so the sanitizers still see every
// block); programs that do not use the meter keep the usual ones.
#pragma once

#include <cstddef>

class AllocationMeter
{
public:
    /// Starts measuring from the bytes held now.
    AllocationMeter();
    /// The most bytes held at once since the meter started, above what was held when it started.
    size_t PeakBytes() const;

private:
    size_t m_start;
};
