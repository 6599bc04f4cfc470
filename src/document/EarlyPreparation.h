#pragma once

#include "PageColours.h"

#include <QImage>
#include <QObject>
#include <QSizeF>
#include <QString>

#include <functional>
#include <memory>

class PreparedDocument;

// The document named on the command line, prepared on a thread of its own
// while the main window is still being built, with its first page rendered
// at the zoom the page view will open it at. The open after the window is
// shown takes both over instead of doing the work again.
class EarlyPreparation : public QObject
{
    Q_OBJECT

public:
    // The first page as the page view will ask for it.
    struct FirstPage
    {
        double zoom = 0; // 0: not wanted
        double device_pixel_ratio = 1.0;
        QImage image; // null until rendered
        int page_count = 0; // the document's, once rendered
        PageColours colours; // drawn in these
    };
    // What the view will ask for, given the first page's size in points.
    using FirstPageRequest = std::function<FirstPage(const QSizeF &first_page_points)>;

    explicit EarlyPreparation(QObject *parent = nullptr);
    ~EarlyPreparation() override;

    void start(const QString &file_path);
    // Once the window is laid out: renders the first page as `request` says
    // (right away, or as soon as the page size is known).
    void renderFirstPageFor(FirstPageRequest request);
    // The document prepared for `file_path`, once its preparation is done
    // (handling events other than user input meanwhile), with the first
    // page if it was rendered. Null when nothing was started for that file
    // or the file changed since; only the first call gets it.
    std::shared_ptr<PreparedDocument> take(const QString &file_path, FirstPage *first_page);
    // The file being prepared (absolute and clean); empty once taken.
    QString filePath() const;
    // The first page if it has been rendered by now, without waiting; its
    // image is null otherwise.
    FirstPage renderedFirstPage() const;

private:
    struct Shared;
    void on_progress();
    void decide(const FirstPage &first_page);
    void drop();

    std::shared_ptr<Shared> _shared;
    FirstPageRequest _request;
    bool _decided = false;
    std::function<void()> _wake;
};
