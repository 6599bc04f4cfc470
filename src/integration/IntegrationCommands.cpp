// System integration and support commands of the main window.
#include "app/TarvikPDFReader.h"

#include "app/AppConstants.h"
#include "app/UrlOpener.h"

#include <QUrl>

void TarvikPDFReader::set_as_default_pdf_reader() {}
void TarvikPDFReader::install_pdf_modules() {}
void TarvikPDFReader::show_help() {}
void TarvikPDFReader::show_about() {}
void TarvikPDFReader::check_updates() {}
void TarvikPDFReader::open_feedback() {}

void TarvikPDFReader::open_website()
{
    // A refusal by the browser or the system is not reported.
    UrlOpener::open(QUrl(OFFICIAL_SITE));
}

void TarvikPDFReader::open_hot_exhibitions()
{
    UrlOpener::open(QUrl(OFFICIAL_SITE + QStringLiteral("/hot.html?pdf")));
}
