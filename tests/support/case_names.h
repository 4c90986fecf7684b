#pragma once

#include <QString>

#include <string>

namespace testsupport {

// A stable name for a case of a parameterized test: its place in the table and the ASCII
// letters and digits of its key (other characters become "_"), so that ctest -R can pick
// a case and its name stays the same from run to run.
inline std::string caseName(size_t index, const QString &key) {
    std::string out = "c" + std::to_string(index);
    bool gap = true;
    for (QChar ch : key) {
        const char16_t u = ch.unicode();
        if (u < 128 && (ch.isLetterOrNumber())) {
            if (gap) out += '_';
            out += char(u);
            gap = false;
        } else {
            gap = true;
        }
    }
    return out;
}

} // namespace testsupport
