/*
 * Fills a row of labels and a checkable button from the form summary of the session's document.
 * The bar starts hidden; each summaryRead signal either hides it or sets its parts anew and shows
 * it, and closing the document hides it again. The button only passes its state on through
 * highlightToggled.
 */
#include "FormBar.h"

#include "document/PDFDocument.h"
#include "session/DocumentSession.h"
#include "session/FormFields.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

FormBar::FormBar(DocumentSession &session, QWidget *parent)
    : QWidget(parent)
    , _session(session)
    , _message(new QLabel(this))
    , _highlight(new QPushButton(HIGHLIGHT_TEXT, this))
    , _signatures(new QLabel(this))
    , _scripts(new QLabel(SCRIPTS_TEXT, this))
{
    setObjectName(QStringLiteral("formBar"));
    setAutoFillBackground(true);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 3, 8, 3);
    layout->addWidget(_message);
    layout->addWidget(_highlight);
    layout->addWidget(_signatures);
    layout->addWidget(_scripts);
    layout->addStretch(1);
    _highlight->setCheckable(true);
    // Clicking the button leaves the keys where they are, for instance in a field being typed
    // into.
    _highlight->setFocusPolicy(Qt::NoFocus);
    connect(_highlight, &QPushButton::toggled, this, &FormBar::highlightToggled);
    connect(&session.formFields(), &FormFields::summaryRead, this, &FormBar::on_summary_read);
    connect(&session.document(), &PDFDocument::documentClosed, this, &FormBar::on_document_closed);
    hide();
}

QString FormBar::message() const
{
    // isHidden() asks whether the bar itself was hidden, so the answer holds even while the window
    // around it is not on screen.
    return isHidden() ? QString() : _message->text();
}

QString FormBar::signatureText() const
{
    return _signatures->isHidden() ? QString() : _signatures->text();
}

QString FormBar::scriptText() const
{
    return _scripts->isHidden() ? QString() : _scripts->text();
}

void FormBar::on_summary_read()
{
    const PdfFormSummary &summary = _session.formFields().summary();
    const bool xfa_only = summary.isXfaOnly();
    // An XFA form may count no fields at all, so it is tested apart; by the count alone the bar
    // would hide instead of explaining.
    if (summary.field_count == 0 && !xfa_only) {
        hide();
        return;
    }
    _message->setText(xfa_only ? XFA_TEXT : FIELDS_TEXT);
    _highlight->setVisible(!xfa_only);
    const int signatures = summary.signature_count;
    _signatures->setText(signatures == 1 ? QStringLiteral("1 signature")
                                         : QStringLiteral("%1 signatures").arg(signatures));
    _signatures->setVisible(signatures > 0);
    _scripts->setVisible(summary.has_scripts && !xfa_only);
    show();
}

void FormBar::on_document_closed()
{
    hide();
}
