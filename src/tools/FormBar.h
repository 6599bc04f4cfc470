#pragma once

#include <QWidget>

class DocumentSession;
class QLabel;
class QPushButton;

// The bar above the page of a document with a form: "This document
// contains form fields" with "Highlight Fields", how many signatures the
// signed fields carry, and a word that the form's scripts are not run. A
// form in a format the reader cannot fill (XFA alone) says so instead.
// Hidden for documents without a form.
class FormBar : public QWidget
{
    Q_OBJECT

public:
    static inline const QString FIELDS_TEXT = QStringLiteral("This document contains form fields");
    static inline const QString HIGHLIGHT_TEXT = QStringLiteral("Highlight Fields");
    static inline const QString SCRIPTS_TEXT = QStringLiteral("This form has scripts; they are not run");
    static inline const QString XFA_TEXT = QStringLiteral("This form uses a format the reader cannot fill");

    explicit FormBar(DocumentSession &session, QWidget *parent = nullptr);

    QPushButton *highlightButton() const { return _highlight; }
    QString message() const;
    QString signatureText() const;
    QString scriptText() const;

Q_SIGNALS:
    void highlightToggled(bool on);

private:
    void on_summary_read();
    void on_document_closed();

    DocumentSession &_session;
    QLabel *_message;
    QPushButton *_highlight;
    QLabel *_signatures;
    QLabel *_scripts;
};
