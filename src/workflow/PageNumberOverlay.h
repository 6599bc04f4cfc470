#pragma once

#include <QLabel>

class PDFDocument;
class PDFView;

// A small "page / pages" badge over the lower right corner of the page
// view, shown while a document is open and the preference is on.
class PageNumberOverlay : public QLabel
{
    Q_OBJECT

public:
    static constexpr int MARGIN = 16;

    PageNumberOverlay(PDFView *view, PDFDocument *document);

    void setActive(bool active);
    bool isActive() const { return _active; }

    void show_page(int page, int total);
    void clear_page();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void update_visibility();
    void place();

    PDFView *_view;
    // Kept apart from the view: its resizes still arrive while the view
    // itself is being torn down.
    QWidget *_page_area;
    bool _active = false;
    bool _has_page = false;
};
