// Pictures judged by ImageMagick's compare.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <string>

// Pixels of `actual` differing from `expected` by more than a tenth; -1 when ImageMagick could not tell.
inline long differing_pixels(const std::string &actual, const std::string &expected)
{
    std::string command = "compare -metric AE -fuzz 10% '" + actual + "' '" + expected + "' null: 2>&1";
    FILE *pipe = popen(command.c_str(), "r");
    if (!pipe)
        return -1;
    char answer[64] = {};
    bool read = std::fgets(answer, sizeof answer, pipe) != nullptr;
    int status = pclose(pipe);
    // compare exits 0 for alike, 1 for different, 2 for trouble.
    if (!read || WEXITSTATUS(status) > 1)
        return -1;
    return std::atol(answer);
}
