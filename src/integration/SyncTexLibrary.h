#pragma once

#include <QRectF>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

// libsynctex, loaded when first needed: a reader without it runs as before,
// with SyncTeX off. One parsed .synctex(.gz) is a Scanner; it is made on a
// worker thread and then asked on the GUI thread only, never on two at once.
class SyncTexLibrary
{
public:
    // The library, or null when it is not there (not built with its header,
    // or the shared library missing at run time).
    static const SyncTexLibrary *instance();

    struct Box
    {
        int page = 0;  // 1-based
        QRectF points; // from the page's top-left corner, in PDF points
    };
    struct SourcePlace
    {
        QString file;
        int line = 0;
    };

    class Scanner
    {
    public:
        ~Scanner();
        Scanner(const Scanner &) = delete;
        Scanner &operator=(const Scanner &) = delete;
        // The boxes line `line` of `source` made, nearest first; the library
        // falls back to the nearest line with a box.
        std::vector<Box> boxesOf(const QString &source, int line, int column) const;
        // The source line that made what is at `point` on `page`.
        std::optional<SourcePlace> sourceAt(int page, const QPointF &point) const;

    private:
        friend class SyncTexLibrary;
        Scanner(const SyncTexLibrary &library, void *scanner);
        const SyncTexLibrary &_library;
        void *_scanner;
    };

    // Parses the .synctex.gz (or .synctex) beside `pdf_path`: null when
    // there is none or it does not read as one. Reads the whole file: not
    // on the GUI thread.
    std::unique_ptr<Scanner> scan(const QString &pdf_path) const;

private:
    SyncTexLibrary() = default;
    bool resolve();
    struct Functions;
    std::shared_ptr<Functions> _functions;
};
