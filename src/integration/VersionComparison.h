#pragma once

#include <QString>

// Compares dotted version numbers part by part as decimal integers; when
// one is a prefix of the other, the shorter is the lower ("6.3" < "6.3.0").
class VersionComparison
{
public:
    // Negative, zero or positive as `current` is lower, equal or higher.
    // Throws std::invalid_argument for a part that is not a decimal integer.
    static int compare(const QString &current, const QString &latest);
};
