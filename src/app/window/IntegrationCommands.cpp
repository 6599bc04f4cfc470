// System integration and support commands of the main window.
#include "TarvikPDFReader.h"

#include "core/AppConstants.h"
#include "integration/AboutDialog.h"
#include "integration/DefaultReaderRegistrar.h"
#include "integration/FeedbackDialog.h"
#include "integration/HelpDialog.h"
#include "integration/ModuleInstallerDialog.h"
#include "integration/UpdateChecker.h"
#include "integration/WindowsServices.h"
#include "ui/UiPrompts.h"
#include "ui/UrlOpener.h"

#include <QLabel>
#include <QUrl>

void TarvikPDFReader::set_as_default_pdf_reader()
{
    const std::unique_ptr<WindowsServices> services = create_system_windows_services();
    DefaultReaderRegistrar(this, status_label, services.get()).run();
}

void TarvikPDFReader::install_pdf_modules()
{
    // A run outlives its dialog's closing; the dialog goes when it ends.
    auto *dialog = new ModuleInstallerDialog(this);
    UiPrompts::exec(dialog);
    dialog->dispose_when_idle();
}

void TarvikPDFReader::show_help()
{
    HelpDialog dialog(this);
    UiPrompts::exec(&dialog);
}

void TarvikPDFReader::show_about()
{
    AboutDialog dialog(this);
    UiPrompts::exec(&dialog);
}

void TarvikPDFReader::check_updates() { UpdateChecker(this, status_label).run(); }

void TarvikPDFReader::open_feedback()
{
    FeedbackDialog dialog(this);
    UiPrompts::exec(&dialog);
}

void TarvikPDFReader::open_website() { open_web_address(QUrl(OFFICIAL_SITE)); }

void TarvikPDFReader::open_hot_exhibitions() { open_web_address(QUrl(OFFICIAL_SITE + QStringLiteral("/hot.html?pdf"))); }

// A browser that opens says so itself; one that cannot be started is told,
// with the address offered for the clipboard.
void TarvikPDFReader::open_web_address(const QUrl &url)
{
    UrlOpener::open(url, this, [this, url](bool opened) {
        if (opened)
            return;
        status_label->setText(UrlOpener::failureText(url));
        UrlOpener::offerCopy(this, url);
    });
}
