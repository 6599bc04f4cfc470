/*
 * Builds the welcome page as one string of HTML for Qt's rich text, with colours looked up in the
 * scheme by name. Fragments are appended in the order they appear on the page, and blocks opened
 * in one statement are closed in a later one, so moving or dropping a line can unbalance the tags.
 * The install panel comes from the caller as finished HTML and is inserted as it is;
 * engineInstallationHtml() makes such a panel.
 */
#include "WelcomePage.h"

#include "core/AppConstants.h"
#include "ui/ColorScheme.h"

namespace {
// Goes inside a style attribute in double quotes, so it must not hold a double quote itself.
const QString LIST_STYLE = QStringLiteral("padding-left: 20px; opacity: 0.9;");
const QString SUPPORT_LINE_STYLE = QStringLiteral("opacity: 0.9; margin-bottom: 5px;");

// Turns <, >, & and double quotes into entities, which makes a text fit for element content and
// for quoted attributes alike.
QString escaped(const QString &text) { return text.toHtmlEscaped(); }
} // namespace

// Label and text are escaped, so markup passed in them would show as plain characters: the quotes
// of "Open" become &quot; in the source. The emoji goes in unescaped. The text follows the bold
// label directly, which is why the callers begin it with a colon and a space.
QString WelcomePage::listItem(const QString &emoji, const QString &label, const QString &text)
{
    // One arg call fills the three places in a single pass, so a %1 inside a label or text stays
    // as it is instead of being taken for a placeholder.
    return QStringLiteral("<li style=\"margin-bottom: 10px;\">%1 <b>%2</b>%3</li>")
        .arg(emoji, escaped(label), escaped(text));
}

QString WelcomePage::html(const ColorScheme &scheme, const QString &install_panel)
{
    // The colours are put into style and bgcolor attributes unescaped, so the table's values must
    // be plain colour texts the rich-text engine can read.
    const QString page_bg = scheme.value(QStringLiteral("surface"));
    const QString text = scheme.value(QStringLiteral("text_primary"));
    const QString card_bg = scheme.value(QStringLiteral("surface_light"));
    const QString border = scheme.value(QStringLiteral("border"));
    const QString accent = scheme.value(QStringLiteral("primary"));

    QString page;
    // This outer block stays open until the last fragment; its text colour is the default for what
    // stands inside.
    page += QStringLiteral("<div style=\"padding: 60px 40px; text-align: center; background-color: %1; color: %2;\">")
                .arg(page_bg, text);
    page += QStringLiteral("<div style=\"font-size: 64px; color: %1; margin-bottom: 20px;\">\U0001F4C4</div>").arg(accent);
    page += QStringLiteral("<h1 style=\"font-size: 32px; color: %1; margin-bottom: 10px;\">%2</h1>")
                .arg(text, escaped(APP_NAME));
    page += QStringLiteral("<p style=\"font-size: 18px; color: %1; opacity: 0.9; margin-bottom: 30px;\">%2</p>")
                .arg(text, escaped(STARTUP_MOTTO));
    page += QStringLiteral("<p style=\"font-size: 14px; color: %1; opacity: 0.7; margin-bottom: 50px;\">%2</p>")
                .arg(text, escaped(STARTUP_MOTTO_EN));

    // The card is a one-cell table: the rich-text engine draws background,
    // border and padding of a table as one box (of a block only per line).
    page += QStringLiteral("<table align=\"center\" width=\"700\" border=\"1\" cellspacing=\"0\" cellpadding=\"30\""
                           " bgcolor=\"%1\" style=\"background-color: %1; color: %2; border-color: %3;"
                           " border-style: solid; border-collapse: collapse; border-radius: 12px;\">"
                           "<tr><td align=\"left\" bgcolor=\"%1\">")
                .arg(card_bg, text, border);
    page += QStringLiteral("<h3 style=\"margin-top: 0px; color: %1;\">\U0001F680 System Status</h3>").arg(text);
    page += QStringLiteral("<ul style=\"%1\">").arg(LIST_STYLE);
    page += listItem(QStringLiteral("\U0001F527"), QStringLiteral("Technical Support"),
                     QStringLiteral(": Supports real PDF rendering and viewing"));
    // U+FE0F after the printer sign asks for its emoji form, as the sign also has a plain text
    // form.
    page += listItem(QStringLiteral("\U0001F5A8\uFE0F"), QStringLiteral("Print Function"),
                     QStringLiteral(": Supports document printing and preview"));
    page += listItem(QStringLiteral("\u26A1"), QStringLiteral("Performance"),
                     QStringLiteral(": Improved startup speed and responsiveness"));
    page += QStringLiteral("</ul>");

    page += QStringLiteral("<h3 style=\"margin-top: 20px; color: %1;\">\U0001F4D6 Quick Start</h3>").arg(text);
    page += QStringLiteral("<ul style=\"%1\">").arg(LIST_STYLE);
    page += listItem(QStringLiteral("\U0001F4C2"), QStringLiteral("Open File"),
                     QStringLiteral(": Click \"Open\" button or drag and drop PDF file into window"));
    page += listItem(QStringLiteral("\u274C"), QStringLiteral("Close File"),
                     QStringLiteral(": Click \"Close\" button or use Ctrl+W shortcut"));
    page += listItem(QStringLiteral("\U0001F50D"), QStringLiteral("View Document"),
                     QStringLiteral(": Use mouse wheel to zoom, drag to move view"));
    page += listItem(QStringLiteral("\U0001F5A8\uFE0F"), QStringLiteral("Print Document"),
                     QStringLiteral(": Use Print button or Ctrl+P shortcut"));
    page += listItem(QStringLiteral("\u2699\uFE0F"), QStringLiteral("PDF Tools"),
                     QStringLiteral(": Supports text extraction, page rotation, etc."));
    page += listItem(QStringLiteral("\U0001F319"), QStringLiteral("Night Mode"),
                     QStringLiteral(": Enable in View menu to protect your eyes"));
    page += listItem(QStringLiteral("\U0001F3C6"), QStringLiteral("Set as Default"),
                     QStringLiteral(": Click \"Set as Default\" in toolbar"));
    page += QStringLiteral("</ul>");

    // Still inside the card's cell, so the panel must close what it opens: a stray closing cell or
    // table tag would end the card before the support block. An empty panel leaves the rule below
    // right after the quick-start list.
    page += install_panel;

    page += QStringLiteral("<hr style=\"margin-top: 30px; background-color: %1;\">").arg(border);
    page += QStringLiteral("<div style=\"padding-top: 20px;\">");
    page += QStringLiteral("<h4 style=\"color: %1;\">\U0001F4DE Technical Support</h4>").arg(text);
    // The site is passed twice, as the link's target (%2) and as its visible text (%4). Escaping
    // keeps a double quote in it from ending the href attribute.
    page += QStringLiteral("<p style=\"%1\">Website: <a href=\"%2\" style=\"color: %3; text-decoration: none;\">%4</a></p>")
                .arg(SUPPORT_LINE_STYLE, escaped(OFFICIAL_SITE), accent, escaped(OFFICIAL_SITE));
    page += QStringLiteral("<p style=\"%1\">QQ Support: %2</p>").arg(SUPPORT_LINE_STYLE, escaped(CONTACT_QQ));
    // The last line of the block leaves out the bottom margin that SUPPORT_LINE_STYLE gives the
    // two lines above.
    page += QStringLiteral("<p style=\"opacity: 0.9;\">Email Support: %1</p>").arg(escaped(CONTACT_EMAIL));
    page += QStringLiteral("</div>"); // support block
    // Closing tags run from the inside out: support block, then cell and table, then the outer
    // block.
    page += QStringLiteral("</td></tr></table>"); // card
    page += QStringLiteral("</div>"); // outer block
    return page;
}

// The result is a complete table, so it can stand inside the card's cell. The text colour is
// repeated on the heading, the paragraphs and the command, and goes in unescaped.
QString WelcomePage::engineInstallationHtml(const QString &text_color)
{
    QString panel;
    // A warm block with a 4px bar on its left edge, as a two-cell table.
    panel += QStringLiteral("<table width=\"100%\" cellspacing=\"0\" cellpadding=\"0\" style=\"margin-top: 20px;"
                            " border-radius: 4px;\"><tr><td width=\"4\" bgcolor=\"#FBBF24\"></td>"
                            "<td style=\"padding: 15px; background-color: rgba(251, 191, 36, 0.1);\">");
    panel += QStringLiteral("<h4 style=\"margin-top: 0px; color: %1;\">\u26A0\uFE0F Important: PDF Engine Required</h4>")
                 .arg(text_color);
    panel += QStringLiteral("<p style=\"margin-bottom: 10px; color: %1;\">No PDF rendering engine detected. Please select "
                            "<b>Install PDF Module</b> from the <b>Tools menu</b>, or manually run:</p>")
                 .arg(text_color);
    // A pre element keeps the spaces and line breaks of the command, and escaping keeps characters
    // such as < or & in it visible.
    panel += QStringLiteral("<pre style=\"background-color: rgba(0,0,0,0.05); padding: 10px; border-radius: 4px;"
                            " font-family: monospace; margin-bottom: 10px; color: %1;\">%2</pre>")
                 .arg(text_color, escaped(FULL_ENGINE_INSTALL_HINT));
    panel += QStringLiteral("<p style=\"margin-bottom: 5px; color: %1;\">Restart the application after installation for full"
                            " PDF viewing functionality.</p>")
                 .arg(text_color);
    // Ends the second cell, the one with the text; the narrow first cell was closed where it was
    // opened.
    panel += QStringLiteral("</td></tr></table>");
    return panel;
}
