#pragma once

#include <QByteArray>
#include <QString>

// AcroForm fixtures written object by object. Page 1 (612 x 792) holds one
// field of every kind, page 2 the second widgets of the same-named fields
// and one more text field; fields sit in rows from the top of each page:
//
//   page 1: name (text, required, tooltip, MaxLen 20, 10 pt), pin
//           (password, comb, MaxLen 4), notes (multi-line), agree (check
//           box), colour (radio group: Red, Blue), country (editable combo
//           box: France, Germany), fruits (multi-select list box: Apple,
//           Banana, Cherry, exported as a, b, Cherry), locked (read-only
//           text "fixed"), city (first widget of a field with two), email
//           (a field of its own), reset (push button that resets the
//           form), submit (push button that submits it)
//   page 2: city (second widget), email (another field of the same name),
//           last (text)
namespace FormPdfFixtures {

struct Options
{
    QByteArray page_rotation = "0";
    // Added to the AcroForm dictionary and to the catalogue.
    QByteArray form_entries;
    QByteArray catalog_entries;
    // Added to the dictionary of field "name" (an /AA with a script, say).
    QByteArray name_field_entries;
};

QByteArray everyKind(const Options &options = {});
QString writeEveryKind(const QString &path, const Options &options = {});

} // namespace FormPdfFixtures
