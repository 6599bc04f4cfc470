#pragma once

class DocumentSession;
class QWidget;

// The warning every page command gives when no document is open.
void warn_no_open_document(QWidget *parent);
// True when the session has a document open; otherwise gives that warning.
bool require_open_document(const DocumentSession &session, QWidget *parent);
