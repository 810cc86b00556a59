// Fuzz entry point: the matrix text file reader, with and without the digest check.
#include <cstdint>
#include <string>

#include "components/core/CustomMatrix.h"
#include "tests/fuzz/FuzzFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const char* file = WriteFuzzFile(data, size);
    for (EMatrixFlags flags : {MatrixNoFlags, MatrixCRC}) {
        CSimpleMatrix matrix;
        std::string header;
        if (LoadCustomMatrixFromFile(&matrix, file, &header, flags) == 0) {
            // What was loaded can be read back in full.
            double sum = 0;
            for (unsigned col = 0; col < matrix.Cols(); ++col)
                for (unsigned row = 0; row < matrix.Rows(); ++row)
                    sum += matrix.GetValue(col, row);
            (void)sum;
        }
    }
    return 0;
}
