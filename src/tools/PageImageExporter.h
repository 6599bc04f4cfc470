#pragma once

class DocumentSession;
class QWidget;

// Export of the current page image to a PNG or JPEG file, its copy to the
// clipboard, and quarter turns of the page view.
class PageImageExporter
{
public:
    // Boxes and the save dialog show over `parent`.
    PageImageExporter(DocumentSession &session, QWidget *parent);

    void export_as_image();
    void copy_page();
    // +90 turns right, -90 left; lasts until the view's next image or resize.
    void rotate(int degrees);

    static constexpr const char *FILTER = "PNG Image (*.png);;JPEG Image (*.jpg *.jpeg);;All Files (*.*)";

private:
    DocumentSession &_session;
    QWidget *_parent;
};
