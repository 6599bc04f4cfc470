#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// Test PDFs with an outline and link annotations. Destinations and actions
// are written as PDF syntax in which "@P<n>" stands for a reference to page
// n (1-based), e.g. "[@P3 /XYZ 0 700 null]".
struct OutlineFixtureEntry
{
    QString title;
    QByteArray dest;      // the /Dest value; empty: none
    QByteArray action;    // the /A dictionary; empty: none
    bool open = false;    // written with a positive /Count
    bool loops_to_start = false; // its /First is the outline's first entry
    QList<OutlineFixtureEntry> children;
};

struct LinkFixture
{
    QByteArray rect;      // "[x0 y0 x1 y1]" in PDF user space
    QByteArray action;    // "/A << ... >>" or "/Dest [...]"
};

struct NavigationFixture
{
    int pages = 5;
    double width = 612, height = 792;
    int rotate = 0;
    qint64 claimed_pages = 0; // the page tree's /Count, when not `pages`
    QList<OutlineFixtureEntry> outline;
    QList<QList<LinkFixture>> page_links; // the links of page i (from 0)
    // Written into the catalogue as it is ("/PageLabels << ... >>"), with
    // "@P<n>" for page n and "@X<i>" for extra_objects[i].
    QByteArray catalog_extra;
    // Objects of their own, which catalog_extra and each other refer to as "@X<i>".
    QList<QByteArray> extra_objects;
    // More /Annots entries of page i (from 0), after its links, each as it
    // is ("<< /Subtype /Text ... >>" or "@X<i>").
    QList<QList<QByteArray>> page_annotations;
    // Content drawn on page i (from 0) before its "Page n" text, as PDF syntax.
    QList<QByteArray> page_contents;
};

QByteArray makeNavigationPdf(const NavigationFixture &fixture);
// `count` links side by side over page 1, each going to page 2.
QList<LinkFixture> manyLinks(int count);
