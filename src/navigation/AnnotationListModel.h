#pragma once

#include "AnnotationListReader.h"

#include <QAbstractListModel>
#include <QStringList>

// Every annotation of the document, one row each, by page: its type (as
// the reader's tools name it), colour, author and first words. Pages come
// as they are read, and a page read again replaces its rows.
class AnnotationListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role {
        PageRole = Qt::UserRole + 1, // 1-based
        TypeRole,                    // the PDF subtype: "Highlight", "Text", ...
        TypeNameRole,                // "Highlight", "Note", ...
        ColorRole,
        AuthorRole,
        TextRole,
        IdRole,
        RectRole,
    };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    void clear();
    // Pages [first, last] (1-based) hold `entries` now.
    void replacePages(int first, int last, const QList<AnnotationListEntry> &entries);
    const AnnotationListEntry &entry(int row) const { return _entries.at(row); }
    // The types of the annotations listed, by their names, sorted.
    QStringList typeNames() const;

    // What the list calls an annotation of PDF subtype `type`.
    static QString typeName(const QString &type);

Q_SIGNALS:
    void typesChanged();

private:
    QList<AnnotationListEntry> _entries;
    QStringList _type_names;
};
