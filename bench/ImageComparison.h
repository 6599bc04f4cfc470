#pragma once

#include <QString>

// How far the reader's page images are from mutool's for one file.
struct ImageDifference
{
    int pages_compared = 0;
    int size_mismatches = 0;  // pages whose images differ in size
    int max_channel_diff = 0; // largest difference of one colour channel, 0..255
    double differing_pixels = 0; // share of pixels with any channel off by more than 2
};

class ImageComparison
{
public:
    // Compares {dir}/{base}-reader-NNNN.png with {dir}/{base}-mutool-NNNN.png for every page.
    static ImageDifference compareFolder(const QString &dir, const QString &base, int pages);
};
