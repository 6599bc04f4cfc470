// Theme, night mode, welcome page and the exit flow of the main window.
#include "app/TarvikPDFReader.h"

#include "app/AppConstants.h"
#include "document/PDFDocument.h"

#include <QAction>
#include <QCloseEvent>
#include <QLabel>
#include <QSettings>

void TarvikPDFReader::apply_styles()
{
}

void TarvikPDFReader::update_welcome_display()
{
    if (!welcome_label)
        return;
    welcome_label->setText(QStringLiteral("<h1>%1</h1><p>%2</p><p>Open a PDF file to start</p>")
                               .arg(APP_NAME.toHtmlEscaped(), STARTUP_MOTTO.toHtmlEscaped()));
}

void TarvikPDFReader::toggle_night_mode()
{
    night_mode = !night_mode;
    night_mode_action->setChecked(night_mode);
    settings->setValue(QStringLiteral("night_mode"), night_mode);
    apply_styles();
    update_welcome_display();
    if (status_label)
        status_label->setText(night_mode ? QStringLiteral("Night mode enabled") : QStringLiteral("Day mode"));
}

void TarvikPDFReader::open_settings()
{
}

void TarvikPDFReader::closeEvent(QCloseEvent *event)
{
    save_settings();
    if (pdf_document)
        pdf_document->close();
    event->accept();
}
