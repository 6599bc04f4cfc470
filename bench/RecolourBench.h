#pragma once

#include <QString>

// What page colours cost a render: every page of a file rendered as the
// page view renders it, as drawn, dark with its pictures kept (the pictures
// found while drawing), dark all over and sepia, the modes taking turns
// page by page after a first pass that reads every page. Also the
// recolouring pass alone on the pages' images.
class RecolourBench
{
public:
    static int run(const QString &path, int runs);
};
