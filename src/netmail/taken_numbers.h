#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tallyrun {

// True when the directory (empty, or ending in a separator) holds anything
// named "<number>.MSG" in one of the eight letter-case forms of MSG.
bool file_of_number_exists(const std::string& directory, int number);

// Which message numbers the netmail directory holds, answered as
// file_of_number_exists() would, without its eight look-ups for a number
// that no file has had during the run: the directory is read once, and the
// kernel's notice of each name added to it later (inotify) keeps that
// picture current, also for files that other programs add meanwhile. A
// number seen there is still looked up by its names, so a file removed
// meanwhile frees it as before. Where no such notice can be had (no
// inotify, or a file system other machines write to, whose changes the
// kernel does not see), every number is looked up.
class TakenNumbers {
public:
    TakenNumbers() = default;
    ~TakenNumbers();
    TakenNumbers(const TakenNumbers&) = delete;
    TakenNumbers& operator=(const TakenNumbers&) = delete;

    // True when the directory holds a file of the number in any letter
    // case of its extension.
    bool taken(const std::string& directory, int number);

private:
    void start(const std::string& directory);
    void stop();
    void read_directory();
    void take_notices();
    void note_name(std::string_view name);

    std::string directory_;
    bool started_ = false;
    int notices_ = -1;         // the inotify descriptor while watching
    std::vector<bool> seen_;   // by number: a file of it was there at some time
};

}  // namespace tallyrun
