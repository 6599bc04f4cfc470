/*
 * Reduces lists of timing samples to single figures for the benchmarks, leaving the caller's list
 * unchanged.
 */
#pragma once

#include <QList>

#include <algorithm>

// Median and maximum of timing samples; both 0 for no samples.
inline double medianOf(QList<double> values)
{
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    const qsizetype middle = values.size() / 2;
    // An even count averages the two middle values: 1, 2, 4, 10 gives 3.
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

inline double maximumOf(const QList<double> &values)
{
    return values.isEmpty() ? 0 : *std::max_element(values.begin(), values.end());
}

inline double sumOf(const QList<double> &values)
{
    double sum = 0;
    for (double value : values)
        sum += value;
    return sum;
}
