// Fuzz entry point: the Touchstone two-port reader.
#include <cstdint>

#include "components/core/SParamMatrix.h"
#include "tests/fuzz/FuzzFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SParamMatrix matrix;
    if (matrix.Load(WriteFuzzFile(data, size)) == 0) {
        double sum = 0;
        // The row bound is asked for again for each column, so no value is read beyond the size
        // the matrix itself reports for that column.
        for (unsigned col = 0; col < matrix.GetMatrixColCount(); ++col)
            for (unsigned row = 0; row < matrix.GetVectorSize(col); ++row)
                sum += matrix.GetSMatrixValue(col, row);
        (void)sum;
    }
    return 0;
}
