// The running text the text benchmarks type and lay out: lines of 80
// characters, broken by carriage returns.
#pragma once

#include <cstring>

#include "platform/cstring.h"

inline CString BenchRunningText(int characters)
{
    const char* words = "The quick brown fox jumps over the lazy dog; Pavrino cuts vinyl letters. ";
    const int n = static_cast<int>(std::strlen(words));
    CString s;
    for (int i = 0, column = 0; i < characters; ++i) {
        if (column == 79) {
            s.AppendChar('\r');
            column = 0;
        } else {
            s.AppendChar(words[i % n]);
            ++column;
        }
    }
    return s;
}
