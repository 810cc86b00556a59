#pragma once
// The readers under fuzzing take a file name: each input is written to one temporary file of
// the process, removed at exit.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

inline const char* WriteFuzzFile(const uint8_t* data, size_t size)
{
    struct File {
        std::string path = (std::filesystem::temp_directory_path() / "k5t-fuzz-XXXXXX").string();
        File() { ::close(::mkstemp(path.data())); }
        ~File() { std::remove(path.c_str()); }
    };
    static File file;
    std::FILE* out = std::fopen(file.path.c_str(), "wb");
    if (out) {
        std::fwrite(data, 1, size, out);
        std::fclose(out);
    }
    return file.path.c_str();
}
