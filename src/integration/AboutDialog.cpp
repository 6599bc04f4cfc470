/*
 * Builds the About dialog from constants and facts read when it is constructed. The constructor
 * stacks the widgets from top to bottom in one vertical layout. Two static functions compose the
 * HTML blocks, so that text can also be had without a dialog. Inserted values are HTML-escaped
 * before they enter those blocks, since their labels render rich text. Clicked links go out
 * through UrlOpener.
 */
#include "AboutDialog.h"

#include "OperatingSystem.h"

#include "core/AppConstants.h"
#include "core/Facilities.h"
#include "ui/AppIcon.h"
#include "ui/UrlOpener.h"

#include <QDialogButtonBox>
#include <QFrame>
#include <QLabel>
#include <QUrl>
#include <QVBoxLayout>

namespace {
QLabel *centred_label(const QString &text, const QString &style, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(style);
    return label;
}

// Tests the full engine first, so its label wins when both engines are available. "Virtual Mode"
// is returned only when neither is.
QString engine_in_force()
{
    if (FULL_ENGINE_AVAILABLE())
        return FULL_ENGINE_LABEL;
    if (BASIC_ENGINE_AVAILABLE())
        return BASIC_ENGINE_LABEL;
    return QStringLiteral("Virtual Mode");
}
} // namespace

QString AboutDialog::system_info_html()
{
    // The four-argument arg() fills the placeholders in a single pass, so a "%1" inside a system
    // name would stay as text. Chained one-argument calls would substitute into it.
    return QStringLiteral("<p><b>System Information:</b></p>"
                          "<p>Operating System: %1 %2</p>"
                          "<p>PDF Engine: %3</p>"
                          "<p>Print Function: %4</p>")
        .arg(OperatingSystem::name().toHtmlEscaped(), OperatingSystem::release().toHtmlEscaped(),
             engine_in_force().toHtmlEscaped(),
             PRINT_AVAILABLE() ? QStringLiteral("Available") : QStringLiteral("Unavailable"));
}

QString AboutDialog::company_html()
{
    // Escaped once and used twice: %2 fills both the href attribute and the visible text, as %4
    // does for the mail address. Escaping covers quotes too, so the value cannot end the attribute
    // early.
    const QString site = OFFICIAL_SITE.toHtmlEscaped();
    const QString email = CONTACT_EMAIL.toHtmlEscaped();
    return QStringLiteral("<p><b>Copyright \u00A9 %1.</b></p>"
                          "<p>Free software under the GNU AGPL, version 3 or later.</p>"
                          "<p>Website: <a href=\"%2\">%2</a></p>"
                          "<p>Technical Support: QQ%3</p>"
                          "<p>Email: <a href=\"mailto:%4\">%4</a></p>")
        .arg(COMPANY.toHtmlEscaped(), site, CONTACT_QQ.toHtmlEscaped(), email);
}

AboutDialog::AboutDialog(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("About %1").arg(APP_NAME));
    setMinimumSize(500, 500);
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(20);
    layout->setContentsMargins(30, 30, 30, 30);

    // Widgets get the dialog as parent and are deleted with it, which is why plain new without a
    // matching delete is enough.
    auto *icon = new QLabel(this);
    icon->setPixmap(AppIcon::icon().pixmap(96, 96));
    icon->setAlignment(Qt::AlignCenter);
    layout->addWidget(icon);
    layout->addWidget(centred_label(APP_NAME, QStringLiteral("font-size: 24px; font-weight: bold; color: #2563EB;"), this));
    layout->addWidget(centred_label(QStringLiteral("Version v") + APP_VERSION,
                                    QStringLiteral("font-size: 14px; color: #64748B;"), this));
    layout->addWidget(centred_label(STARTUP_MOTTO,
                                    QStringLiteral("font-size: 16px; font-style: italic; color: #475569; "
                                                   "margin-top: 10px; margin-bottom: 10px;"),
                                    this));
    layout->addWidget(centred_label(STARTUP_MOTTO_EN,
                                    QStringLiteral("font-size: 13px; color: #64748B; margin-bottom: 20px;"), this));

    auto *line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setStyleSheet(QStringLiteral("color: #E2E8F0;"));
    layout->addWidget(line);

    // The text is composed once here; a label already on screen does not follow a later change of
    // engine or print support.
    system_label = new QLabel(system_info_html(), this);
    system_label->setTextFormat(Qt::RichText);
    system_label->setAlignment(Qt::AlignLeft);
    // AlignHCenter centres the label as a block at its own width, while AlignLeft above keeps the
    // lines inside it flush left.
    layout->addWidget(system_label, 0, Qt::AlignHCenter);

    // QLabel's openExternalLinks stays at its default, off, so a click emits linkActivated.
    // Turning it on would make the label open links itself and bypass the handler below.
    company_label = centred_label(company_html(), QString(), this);
    company_label->setTextFormat(Qt::RichText);
    // Links open in the browser or mail program, through the one opener.
    connect(company_label, &QLabel::linkActivated, this, [](const QString &link) { UrlOpener::open(QUrl(link)); });
    layout->addWidget(company_label);

    auto *business = centred_label(QStringLiteral("Business Cooperation: ") + BUSINESS_EMAIL.toHtmlEscaped(),
                                   QStringLiteral("font-size: 12px; color: #94A3B8;"), this);
    // Rich text is set explicitly because the address was HTML-escaped; shown as plain text, an
    // escaped "&" would appear as "&amp;".
    business->setTextFormat(Qt::RichText);
    layout->addWidget(business);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);

    // Room for every line: Qt would otherwise cap the first size at two
    // thirds of the screen and squeeze the information blocks.
    resize(sizeHint().expandedTo(minimumSize()));
}
