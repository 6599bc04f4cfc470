#pragma once

// The sidebar's annotation list filled for the generated 900-page text
// document with 2,000 annotations (half of them highlights whose marked
// words are read from the page text): the first entries, the whole list,
// and the longest the GUI thread went without an event turn meanwhile.
class AnnotationListBench
{
public:
    static int run(int runs);
};
