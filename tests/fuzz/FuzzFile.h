#pragma once
// The readers under fuzzing take a file name: each input is written to one temporary file of
// the process, removed at exit. A fuzzer that writes files of its own gets a temporary folder
// of the process, removed at exit with what it holds.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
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

inline const std::filesystem::path& FuzzFolder()
{
    struct Folder {
        std::filesystem::path path;
        Folder()
        {
            std::string pattern = (std::filesystem::temp_directory_path() / "k5t-fuzz-XXXXXX").string();
            if (!::mkdtemp(pattern.data()))
                throw std::runtime_error("cannot make a temporary folder " + pattern);
            path = pattern;
        }
        ~Folder()
        {
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        }
    };
    static const Folder folder;
    return folder.path;
}
