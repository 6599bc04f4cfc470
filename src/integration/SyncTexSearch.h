#pragma once

#include <QObject>
#include <QString>

#include <optional>

class DocumentSession;
class PDFView;
class QSettings;
class SyncTexHighlight;
class SyncTexIndex;

// SyncTeX for the document on screen: forward search (a TeX source line
// to its place in the PDF, highlighted for a moment) and inverse search (a
// Ctrl+click, or Shift+click, on the page opens the editor at the line that
// made it, by the "Inverse search command" preference).
class SyncTexSearch : public QObject
{
    Q_OBJECT

public:
    SyncTexSearch(DocumentSession &session, PDFView &view, QSettings &settings, QObject *parent = nullptr);
    ~SyncTexSearch() override;

    // Shows where line `line` (column `column`) of `source` went in
    // `pdf_path`, once that PDF is on screen and its index read.
    void forwardSearch(const QString &pdf_path, int line, int column, const QString &source);
    // The inverse search for a click at `viewport_pos` in the page view's
    // viewport; false when there is no page or no index there.
    bool inverseSearchAt(const QPoint &viewport_pos);

    SyncTexIndex &index() const { return *_index; }
    SyncTexHighlight &highlight() const { return *_highlight; }

    // Preference keys, and the values of the modifier key.
    static inline const QString COMMAND_KEY = QStringLiteral("inverse_search_command");
    static inline const QString MODIFIER_KEY = QStringLiteral("inverse_search_modifier");
    static inline const QString CTRL = QStringLiteral("ctrl");
    static inline const QString SHIFT = QStringLiteral("shift");

Q_SIGNALS:
    // The editor command was started for `file` at `line`.
    void editorStarted(const QString &file, int line);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void follow_document();
    void run_pending_forward_search();
    Qt::KeyboardModifier inverseSearchModifier() const;

    struct ForwardRequest
    {
        QString pdf_path;
        int line = 0;
        int column = 0;
        QString source;
    };
    DocumentSession &_session;
    PDFView &_view;
    QSettings &_settings;
    SyncTexIndex *_index;
    SyncTexHighlight *_highlight;
    std::optional<ForwardRequest> _pending;
};
