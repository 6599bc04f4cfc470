// Form fields: what the form holds, the widgets of a page, and new values
// for them with their appearances drawn again.
#include "MupdfDocument.h"

#include "MupdfFailure.h"
#include "MupdfStrings.h"

#include <QSet>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

// Inside fz_try bodies only plain C values live (see MupdfDocument.cpp);
// what is read there is turned into Qt values afterwards. Reading walks the
// file's own dictionaries with calls that never throw, and follows /Parent
// and /Kids with a depth limit and a record of what it met, so that a tree
// that loops cannot catch it.

using MupdfFailure::fail;
using MupdfFailure::failWithCaught;
using MupdfStrings::textOf;
using PdfFormLimits::MAX_TREE_DEPTH;

namespace {

// A widget and the fields above it, widget first. False when the chain
// loops or is deeper than the limit. Plain C, for use inside fz_try too.
struct FieldChain
{
    // Borrowed pointers, with nodes[0] the widget and nodes[length - 1] the topmost field reached.
    // A fixed array needs no destructor, so a MuPDF exception that jumps out of fz_try leaks
    // nothing.
    pdf_obj *nodes[MAX_TREE_DEPTH];
    int length = 0;
};

// Climbs /Parent until something that is no dictionary turns up, which is the normal end. A
// `widget` that is no dictionary therefore gives true with an empty chain, and callers have to
// cope with length 0.
bool readChain(fz_context *ctx, pdf_obj *widget, FieldChain *chain)
{
    chain->length = 0;
    for (pdf_obj *node = widget; pdf_is_dict(ctx, node); node = pdf_dict_get(ctx, node, PDF_NAME(Parent))) {
        // Tested before the store, so the index stays inside `nodes`. A chain of exactly
        // MAX_TREE_DEPTH nodes still passes; one more dictionary above it fails.
        if (chain->length == MAX_TREE_DEPTH)
            return false;
        // Object numbers tell nodes apart. A direct object has none and gets 0, which skips the
        // comparison; the depth limit still bounds such a chain.
        const int number = pdf_is_indirect(ctx, node) ? pdf_to_num(ctx, node) : 0;
        for (int i = 0; number && i < chain->length; ++i) {
            if (pdf_is_indirect(ctx, chain->nodes[i]) && pdf_to_num(ctx, chain->nodes[i]) == number)
                return false;
        }
        chain->nodes[chain->length++] = node;
    }
    return true;
}

// The first value of `key` up the chain, as fields inherit it.
pdf_obj *inherited(fz_context *ctx, const FieldChain &chain, pdf_obj *key)
{
    // Runs from the widget upwards, so a value on the widget itself wins over one on a field above
    // it.
    for (int i = 0; i < chain.length; ++i) {
        if (pdf_obj *value = pdf_dict_get(ctx, chain.nodes[i], key))
            return value;
    }
    return nullptr;
}

// The field that carries the name nearest the widget (the head of a group
// of widgets), or the widget itself.
pdf_obj *namedField(fz_context *ctx, const FieldChain &chain)
{
    // For a nameless widget below a named field this gives the field; for a widget merged with its
    // field it gives the widget. Null only for an empty chain.
    for (int i = 0; i < chain.length; ++i) {
        if (pdf_dict_get(ctx, chain.nodes[i], PDF_NAME(T)))
            return chain.nodes[i];
    }
    return chain.length ? chain.nodes[0] : nullptr;
}

// Joins the partial names from the topmost field down. A nameless widget below "street" below
// "address" gives "address.street": levels without a name add neither text nor a dot.
QString fullName(fz_context *ctx, const FieldChain &chain)
{
    QString name;
    for (int i = chain.length - 1; i >= 0; --i) {
        const QString part = textOf(ctx, pdf_dict_get(ctx, chain.nodes[i], PDF_NAME(T)), PdfFormLimits::MAX_NAME);
        if (part.isEmpty())
            continue;
        if (!name.isEmpty())
            name += QLatin1Char('.');
        name += part;
    }
    // Each part was limited on its own, but the joined name can still be longer, so it is cut once
    // more.
    return name.left(PdfFormLimits::MAX_NAME);
}

// A value as text: a string, or a name (check boxes, radio buttons).
QString valueText(fz_context *ctx, pdf_obj *value)
{
    if (pdf_is_name(ctx, value))
        return QString::fromUtf8(pdf_to_name(ctx, value));
    return textOf(ctx, value, PdfFormLimits::MAX_VALUE);
}

// Brings the two shapes of a value, an array or a single item, to one list. An empty single value
// gives an empty list, while empty entries of an array are kept.
QStringList valueList(fz_context *ctx, pdf_obj *value)
{
    QStringList values;
    if (pdf_is_array(ctx, value)) {
        const int count = qMin(pdf_array_len(ctx, value), PdfFormLimits::MAX_OPTIONS);
        for (int i = 0; i < count; ++i)
            values << valueText(ctx, pdf_array_get(ctx, value, i));
    } else if (value) {
        const QString text = valueText(ctx, value);
        if (!text.isEmpty())
            values << text;
    }
    return values;
}

// The size in "/Helv 12 Tf 0 g": the number before the last Tf.
double fontSizeOf(const QString &appearance)
{
    // For "/Helv 12 Tf 0 g" the words are /Helv, 12, Tf, 0 and g. The search from the end meets Tf
    // at index 2 and reads 12 at index 1. simplified() folds runs of white space, which would
    // otherwise put empty words between operand and operator.
    const QStringList words = appearance.simplified().split(QLatin1Char(' '));
    // Stops above index 0, since the operand is read at i - 1.
    for (qsizetype i = words.size() - 1; i > 0; --i) {
        if (words[i] == QLatin1String("Tf"))
            return qBound(0.0, words[i - 1].toDouble(), 1000.0);
    }
    // Without a Tf the result is 0, the size that in PDF also stands for fitting the text to the
    // box. An operand that is no number gives 0 as well.
    return 0;
}

// The widget's on-state: a name of its normal appearances other than Off.
QString onStateOf(fz_context *ctx, pdf_obj *widget)
{
    // A check box usually has one entry per state here, such as /Yes and /Off. The first key other
    // than /Off is taken, and an empty result means the widget cannot be turned on;
    // setFormFieldValue refuses such a field.
    pdf_obj *normal = pdf_dict_getl(ctx, widget, PDF_NAME(AP), PDF_NAME(N), nullptr);
    const int count = pdf_dict_len(ctx, normal);
    for (int i = 0; i < count; ++i) {
        pdf_obj *key = pdf_dict_get_key(ctx, normal, i);
        if (pdf_is_name(ctx, key) && !pdf_name_eq(ctx, key, PDF_NAME(Off)))
            return QString::fromUtf8(pdf_to_name(ctx, key));
    }
    return QString();
}

// `action` may be null or no dictionary: MuPDF's getters then answer null, and the comparison is
// false.
bool isScript(fz_context *ctx, pdf_obj *action)
{
    return pdf_name_eq(ctx, pdf_dict_get(ctx, action, PDF_NAME(S)), PDF_NAME(JavaScript));
}

// The field type is looked at first because the flag bits have a meaning only within their type.
// For buttons the push button bit is tested before the radio bit, so it wins if both are set.
PdfFieldKind kindOf(fz_context *ctx, pdf_obj *type, int flags)
{
    if (pdf_name_eq(ctx, type, PDF_NAME(Tx)))
        return PdfFieldKind::Text;
    if (pdf_name_eq(ctx, type, PDF_NAME(Sig)))
        return PdfFieldKind::Signature;
    if (pdf_name_eq(ctx, type, PDF_NAME(Ch)))
        return flags & PDF_CH_FIELD_IS_COMBO ? PdfFieldKind::ComboBox : PdfFieldKind::ListBox;
    if (pdf_name_eq(ctx, type, PDF_NAME(Btn))) {
        if (flags & PDF_BTN_FIELD_IS_PUSHBUTTON)
            return PdfFieldKind::PushButton;
        return flags & PDF_BTN_FIELD_IS_RADIO ? PdfFieldKind::RadioButton : PdfFieldKind::CheckBox;
    }
    return PdfFieldKind::Unknown;
}

// Looks only at the widget's own /A; actions are not inherited from the fields above.
void readAction(fz_context *ctx, pdf_obj *widget, PdfFormField *field)
{
    pdf_obj *action = pdf_dict_get(ctx, widget, PDF_NAME(A));
    if (!pdf_is_dict(ctx, action))
        return;
    // pdf_to_name answers an empty string for anything that is no name, so the strcmp further down
    // gets a valid string even when /S is missing.
    pdf_obj *type = pdf_dict_get(ctx, action, PDF_NAME(S));
    if (pdf_name_eq(ctx, type, PDF_NAME(ResetForm))) {
        field->action = PdfButtonAction::ResetForm;
        // The lowest bit turns the list round: when set, the listed fields are the ones the reset
        // leaves alone.
        field->action_excludes = pdf_to_int(ctx, pdf_dict_get(ctx, action, PDF_NAME(Flags))) & 1;
        pdf_obj *fields = pdf_dict_get(ctx, action, PDF_NAME(Fields));
        const int count = qMin(pdf_array_len(ctx, fields), PdfFormLimits::MAX_FIELDS);
        for (int i = 0; i < count; ++i) {
            // An entry is either a full field name as a string or a reference to the field itself.
            // References are turned into full names, so both forms can be compared with
            // PdfFormField::name. A field whose chain cannot be read is dropped.
            pdf_obj *entry = pdf_array_get(ctx, fields, i);
            FieldChain chain;
            if (pdf_is_string(ctx, entry))
                field->action_fields << textOf(ctx, entry, PdfFormLimits::MAX_NAME);
            else if (pdf_is_dict(ctx, entry) && readChain(ctx, entry, &chain))
                field->action_fields << fullName(ctx, chain);
        }
    } else if (strcmp(pdf_to_name(ctx, type), "SubmitForm") == 0) {
        field->action = PdfButtonAction::SubmitForm;
    } else if (isScript(ctx, action)) {
        field->action = PdfButtonAction::Script;
    } else {
        field->action = PdfButtonAction::Other;
    }
}

// Keeps `options` and `export_values` parallel: each entry of /Opt adds one item to both, so an
// index into one is good for the other.
void readChoice(fz_context *ctx, const FieldChain &chain, PdfFormField *field)
{
    pdf_obj *options = inherited(ctx, chain, PDF_NAME(Opt));
    const int count = qMin(pdf_array_len(ctx, options), PdfFormLimits::MAX_OPTIONS);
    field->options.reserve(count);
    field->export_values.reserve(count);
    for (int i = 0; i < count; ++i) {
        pdf_obj *option = pdf_array_get(ctx, options, i);
        // A pair holds the export value first and the shown text second: [(de) (Germany)] gives
        // "de" and "Germany". A plain string serves as both.
        if (pdf_is_array(ctx, option)) {
            field->export_values << valueText(ctx, pdf_array_get(ctx, option, 0));
            field->options << valueText(ctx, pdf_array_get(ctx, option, 1));
        } else {
            const QString text = valueText(ctx, option);
            field->export_values << text;
            field->options << text;
        }
    }
    // /V is a single string or, with several choices, an array; valueList handles both. `value` is
    // the first choice, or an empty string when nothing is selected.
    field->selected = valueList(ctx, inherited(ctx, chain, PDF_NAME(V)));
    field->value = field->selected.value(0);
}

// One widget with what it inherits; nothing followed but its chain.
PdfFormField describe(fz_context *ctx, pdf_obj *widget, const FieldChain &chain, fz_matrix page_ctm,
                      pdf_obj *form_appearance)
{
    PdfFormField field;
    // The object number is the handle setFormFieldValue takes back. A widget written directly into
    // the array has none and gets 0, which that method refuses, so it can be listed but not
    // changed.
    field.id = pdf_is_indirect(ctx, widget) ? pdf_to_num(ctx, widget) : 0;
    // The nearest /Ff counts as a whole; flags from different levels are not merged. If there is
    // none, all flags are off.
    const int flags = pdf_to_int(ctx, inherited(ctx, chain, PDF_NAME(Ff)));
    field.kind = kindOf(ctx, inherited(ctx, chain, PDF_NAME(FT)), flags);
    pdf_obj *rect = pdf_dict_get(ctx, widget, PDF_NAME(Rect));
    // Without four numbers the box stays empty, and sortInTabOrder puts the field at the end.
    if (pdf_array_len(ctx, rect) == 4) {
        // PDF boxes are measured in the file's own page space; page_ctm takes them to the space
        // the page is shown in, where y grows downwards.
        const fz_rect shown = fz_transform_rect(pdf_to_rect(ctx, rect), page_ctm);
        field.rect = QRectF(QPointF(shown.x0, shown.y0), QPointF(shown.x1, shown.y1)).normalized();
    }
    field.name = fullName(ctx, chain);
    // The nearest tooltip that is not empty wins, so an empty /TU on the widget does not hide the
    // one on its field.
    for (int i = 0; i < chain.length && field.tooltip.isEmpty(); ++i)
        field.tooltip = textOf(ctx, pdf_dict_get(ctx, chain.nodes[i], PDF_NAME(TU)), PdfFormLimits::MAX_NAME);
    // The text and choice bits below are copied whatever the kind is, so they should be read only
    // together with a matching `kind`.
    field.read_only = flags & PDF_FIELD_IS_READ_ONLY;
    field.required = flags & PDF_FIELD_IS_REQUIRED;
    field.multiline = flags & PDF_TX_FIELD_IS_MULTILINE;
    field.password = flags & PDF_TX_FIELD_IS_PASSWORD;
    field.comb = flags & PDF_TX_FIELD_IS_COMB;
    field.editable = flags & PDF_CH_FIELD_IS_EDIT;
    field.multi_select = flags & PDF_CH_FIELD_IS_MULTI_SELECT;
    // 0 stands for no limit; a missing or negative /MaxLen ends up there too.
    field.max_length = qMax(0, pdf_to_int(ctx, inherited(ctx, chain, PDF_NAME(MaxLen))));
    // The form-wide default appearance steps in only when no level of the chain has its own.
    pdf_obj *appearance = inherited(ctx, chain, PDF_NAME(DA));
    field.font_size = fontSizeOf(textOf(ctx, appearance ? appearance : form_appearance, PdfFormLimits::MAX_NAME));
    field.default_value = valueList(ctx, inherited(ctx, chain, PDF_NAME(DV)));
    // A script attached to a field applies to its widgets, so additional actions count at any
    // level of the chain.
    for (int i = 0; i < chain.length; ++i)
        field.has_scripts = field.has_scripts || pdf_dict_get(ctx, chain.nodes[i], PDF_NAME(AA));
    switch (field.kind) {
    case PdfFieldKind::CheckBox:
    case PdfFieldKind::RadioButton: {
        field.on_state = onStateOf(ctx, widget);
        pdf_obj *state = pdf_dict_get(ctx, widget, PDF_NAME(AS));
        // /AS is this widget's own state, whereas /V belongs to the whole group. Of three radio
        // buttons under one field, only /AS tells which one is on, so /V is just the fallback.
        field.value = pdf_is_name(ctx, state) ? QString::fromUtf8(pdf_to_name(ctx, state))
                                              : valueText(ctx, inherited(ctx, chain, PDF_NAME(V)));
        if (field.value.isEmpty())
            field.value = QStringLiteral("Off");
        break;
    }
    case PdfFieldKind::ComboBox:
    case PdfFieldKind::ListBox:
        readChoice(ctx, chain, &field);
        break;
    case PdfFieldKind::PushButton:
        readAction(ctx, widget, &field);
        field.has_scripts = field.has_scripts || field.action == PdfButtonAction::Script;
        break;
    case PdfFieldKind::Signature:
        // A signed field has its signature dictionary as the value; an empty signature field has
        // no /V.
        field.is_signed = pdf_is_dict(ctx, inherited(ctx, chain, PDF_NAME(V)));
        break;
    default:
        field.value = valueText(ctx, inherited(ctx, chain, PDF_NAME(V)));
        break;
    }
    return field;
}

// One step of the walk over the form's tree.
struct TreeNode
{
    pdf_obj *node;
    int depth;
    bool is_signature; // a /FT /Sig met above or here
    bool is_widget;    // below a terminal field: no field of its own
};

// Walks depth first with its own stack instead of recursion, so a deep tree cannot exhaust the
// call stack. It only ever clears `complete` and adds to the counts, so the summary must come in
// freshly reset.
void walkFormTree(fz_context *ctx, pdf_obj *fields, PdfFormSummary *summary)
{
    std::vector<TreeNode> pending;
    QSet<int> seen;
    const int roots = pdf_array_len(ctx, fields);
    // Pushed last to first, so that popping visits the fields in the file's order.
    for (int i = roots - 1; i >= 0; --i)
        pending.push_back({pdf_array_get(ctx, fields, i), 0, false, false});
    while (!pending.empty()) {
        const TreeNode at = pending.back();
        pending.pop_back();
        if (!pdf_is_dict(ctx, at.node))
            continue;
        // `seen` covers the whole walk, not just the current path. A field reached a second time
        // is neither counted nor entered again, which also ends loops; the summary is then marked
        // incomplete. Direct objects cannot be recorded and rely on the depth limit.
        if (pdf_is_indirect(ctx, at.node)) {
            const int number = pdf_to_num(ctx, at.node);
            if (seen.contains(number)) {
                summary->complete = false;
                continue;
            }
            seen.insert(number);
        }
        pdf_obj *type = pdf_dict_get(ctx, at.node, PDF_NAME(FT));
        // A type on the node itself overrides the inherited one; otherwise the answer carried down
        // from the parent holds.
        const bool is_signature = type ? bool(pdf_name_eq(ctx, type, PDF_NAME(Sig))) : at.is_signature;
        pdf_obj *action = pdf_dict_get(ctx, at.node, PDF_NAME(A));
        if (pdf_dict_get(ctx, at.node, PDF_NAME(AA)) || isScript(ctx, action))
            summary->has_scripts = true;
        pdf_obj *kids = pdf_dict_get(ctx, at.node, PDF_NAME(Kids));
        const int kid_count = pdf_array_len(ctx, kids);
        // Kids with a /T are fields in their own right, kids without one are mere widgets. One
        // named kid is enough to make this node a group rather than a terminal field.
        bool has_field_kids = false;
        for (int i = 0; i < kid_count && !has_field_kids; ++i)
            has_field_kids = pdf_dict_get(ctx, pdf_array_get(ctx, kids, i), PDF_NAME(T)) != nullptr;
        if (!has_field_kids && !at.is_widget) {
            // Reaching the limit ends the walk at once, so field_count never goes past MAX_FIELDS
            // and later scripts and signatures stay unseen; `complete` tells the caller so.
            if (++summary->field_count >= PdfFormLimits::MAX_FIELDS) {
                summary->complete = false;
                return;
            }
            if (is_signature && pdf_is_dict(ctx, pdf_dict_get(ctx, at.node, PDF_NAME(V))))
                ++summary->signature_count;
        }
        // Widgets below a terminal field carry actions too.
        if (at.depth + 1 >= MAX_TREE_DEPTH) {
            // Nodes at the deepest level are still counted above, but their kids are not visited.
            // Only a node that has kids makes the summary incomplete here.
            summary->complete = summary->complete && kid_count == 0;
            continue;
        }
        // Hands down what the kids cannot see for themselves: the signature type, and whether they
        // are only widgets of this terminal field.
        for (int i = kid_count - 1; i >= 0; --i)
            pending.push_back({pdf_array_get(ctx, kids, i), at.depth + 1, is_signature, !has_field_kids});
    }
}

// Tab order: the page's /Tabs where it gives column order or the order of
// the file, else rows from the top, each from the left. Widgets without a
// box come last.
void sortInTabOrder(fz_context *ctx, pdf_obj *page_obj, QList<PdfFormField> *fields)
{
    pdf_obj *tabs = pdf_dict_gets(ctx, page_obj, "Tabs");
    // Structure order is answered with the order of the file, in which the list already stands.
    if (pdf_name_eq(ctx, tabs, PDF_NAME(S)))
        return;
    const bool columns = pdf_name_eq(ctx, tabs, PDF_NAME(C));
    // Boxes whose tops (lefts) are this close share a row (column).
    constexpr double BAND = 4;
    auto key = [columns](const PdfFormField &field) {
        // The largest possible first key sorts after every real box.
        if (field.rect.isEmpty())
            return std::make_pair(std::numeric_limits<double>::max(), 0.0);
        // Tops of 100 and 103 both fall into band 25, so their left edges decide; a top of 104
        // begins band 26. Fixed bands keep the comparison transitive, as the sort requires; a test
        // for "closer than 4" would not.
        const double across = columns ? field.rect.left() : field.rect.top();
        const double along = columns ? field.rect.top() : field.rect.left();
        return std::make_pair(std::floor(across / BAND), along);
    };
    // Stable, so fields with equal keys, such as those without a box, keep the order of the file.
    std::stable_sort(fields->begin(), fields->end(),
                     [&](const PdfFormField &a, const PdfFormField &b) { return key(a) < key(b); });
}

// Scripts outside the field tree: those in the document's name tree and the one run on opening.
// /OpenAction may also be a plain destination, which isScript answers with false.
bool documentHasScripts(fz_context *ctx, pdf_obj *root)
{
    if (pdf_dict_getl(ctx, root, PDF_NAME(Names), PDF_NAME(JavaScript), nullptr))
        return true;
    return isScript(ctx, pdf_dict_gets(ctx, root, "OpenAction"));
}

} // namespace

bool MupdfDocument::formSummary(PdfFormSummary *summary, QString *error)
{
    *summary = PdfFormSummary{};
    fz_context *ctx = nullptr;
    pdf_document *pdf = nullptr;
    if (!beginPdfCall(&ctx, &pdf, QString(), error))
        return false;
    // No PDF behind the document is not a failure: the summary stays at its defaults.
    if (!pdf)
        return true;
    pdf_obj *root = nullptr;
    // fz_try is built on setjmp, so a local assigned inside it and read afterwards must be marked,
    // or its value could be lost after an exception.
    fz_var(root);
    fz_try(ctx)
        root = pdf_dict_get(ctx, pdf_trailer(ctx, pdf), PDF_NAME(Root));
    fz_catch(ctx)
        return failWithCaught(error, ctx);
    // A document without a form gives null here; the lookups below then find nothing and the walk
    // has no roots.
    pdf_obj *form = pdf_dict_get(ctx, root, PDF_NAME(AcroForm));
    summary->has_xfa = pdf_dict_get(ctx, form, PDF_NAME(XFA)) != nullptr;
    walkFormTree(ctx, pdf_dict_get(ctx, form, PDF_NAME(Fields)), summary);
    summary->has_scripts = summary->has_scripts || documentHasScripts(ctx, root);
    return true;
}

bool MupdfDocument::pageFormFields(int pageIndex, QList<PdfFormField> *fields, QString *error)
{
    fields->clear();
    fz_context *ctx = nullptr;
    pdf_document *pdf = nullptr;
    if (!beginPdfCall(&ctx, &pdf, QString(), error) || !checkUsable(ctx, pageIndex, error))
        return false;
    if (!pdf)
        return true;
    pdf_obj *page_obj = nullptr;
    pdf_obj *form_appearance = nullptr;
    fz_matrix ctm = fz_identity;
    fz_var(page_obj);
    fz_var(form_appearance);
    fz_try(ctx)
    {
        page_obj = pdf_lookup_page_obj(ctx, pdf, pageIndex);
        pdf_page_obj_transform(ctx, page_obj, nullptr, &ctm);
        form_appearance = pdf_dict_getl(ctx, pdf_trailer(ctx, pdf), PDF_NAME(Root), PDF_NAME(AcroForm),
                                        PDF_NAME(DA), nullptr);
    }
    fz_catch(ctx)
        return failWithCaught(error, ctx);
    // The array as the file has it: loading the page would build every
    // widget's appearance first.
    pdf_obj *list = pdf_dict_get(ctx, page_obj, PDF_NAME(Annots));
    const int count = pdf_array_len(ctx, list);
    // The limit counts widgets taken, not annotations, so a page full of links or notes does not
    // use it up.
    for (int i = 0; i < count && fields->size() < PdfFormLimits::MAX_PAGE_FIELDS; ++i) {
        pdf_obj *widget = pdf_array_get(ctx, list, i);
        if (!pdf_name_eq(ctx, pdf_dict_get(ctx, widget, PDF_NAME(Subtype)), PDF_NAME(Widget)))
            continue;
        FieldChain chain;
        // A widget in a looping tree is left out: no value of it is sure.
        if (!readChain(ctx, widget, &chain))
            continue;
        fields->append(describe(ctx, widget, chain, ctm, form_appearance));
    }
    sortInTabOrder(ctx, page_obj, fields);
    return true;
}

namespace {

// What a new value is, in the C values MuPDF takes.
struct ValueToSet
{
    QByteArray text;
    std::vector<QByteArray> selected;
    // Points into the byte arrays of `selected`, so it is filled once that list is complete, and
    // `selected` must stay unchanged as long as the pointers are used.
    std::vector<const char *> selected_pointers;
    bool checked = false;
};

// Sets `value` on `widget` as its kind takes it; 1 when it changed
// anything. Call inside fz_try.
int applyValue(fz_context *ctx, pdf_annot *widget, const ValueToSet &value)
{
    switch (pdf_widget_type(ctx, widget)) {
    case PDF_WIDGET_TYPE_TEXT:
        pdf_set_text_field_value(ctx, widget, value.text.constData());
        return 1;
    case PDF_WIDGET_TYPE_COMBOBOX:
    case PDF_WIDGET_TYPE_LISTBOX:
        // `value` is const, so data() yields pointers to const slots; the cast only fits MuPDF's
        // parameter type.
        pdf_choice_widget_set_value(ctx, widget, int(value.selected_pointers.size()),
                                    const_cast<const char **>(value.selected_pointers.data()));
        return 1;
    case PDF_WIDGET_TYPE_CHECKBOX:
    case PDF_WIDGET_TYPE_RADIOBUTTON: {
        // A missing /AS counts as off.
        pdf_obj *state = pdf_dict_get(ctx, pdf_annot_obj(ctx, widget), PDF_NAME(AS));
        const bool is_on = state && !pdf_name_eq(ctx, state, PDF_NAME(Off));
        // Turning on goes through a toggle, so a widget already in the wanted state must be left
        // alone or it would flip the wrong way.
        if (is_on == value.checked)
            return 0;
        // A radio button that may not be turned off by a click still goes
        // off when told to (a reset, an undo).
        if (value.checked || pdf_widget_type(ctx, widget) == PDF_WIDGET_TYPE_CHECKBOX)
            return pdf_toggle_widget(ctx, widget);
        pdf_obj *obj = pdf_annot_obj(ctx, widget);
        FieldChain chain;
        // The value sits on the named head of the group, the state on the widget; both are set to
        // Off so that they agree. If the chain cannot be read, only the widget's state is changed.
        if (readChain(ctx, obj, &chain))
            pdf_dict_put(ctx, namedField(ctx, chain), PDF_NAME(V), PDF_NAME(Off));
        pdf_dict_put(ctx, obj, PDF_NAME(AS), PDF_NAME(Off));
        // The dictionary was edited directly, so the widget has to be marked for pdf_update_page
        // to draw it again.
        pdf_dirty_annot(ctx, widget);
        return 1;
    }
    default:
        return 0;
    }
}

// The widget `id` of a loaded page, or null. Call inside fz_try.
pdf_annot *findWidget(fz_context *ctx, pdf_page *page, int id)
{
    // `id` is the object number that describe gave out. Zero would match any direct widget, which
    // is why setFormFieldValue turns it away beforehand.
    for (pdf_annot *widget = pdf_first_widget(ctx, page); widget; widget = pdf_next_widget(ctx, widget)) {
        if (pdf_to_num(ctx, pdf_annot_obj(ctx, widget)) == id)
            return widget;
    }
    return nullptr;
}

// Whether `widget` carries the field name `name` (its head `head` or
// another); 
// `*apart` tells whether it is a field of its own, whose value is set too.
bool sharesName(fz_context *ctx, pdf_annot *widget, const char *name, pdf_obj *head, bool *apart)
{
    FieldChain chain;
    // Checked first because pdf_field_name climbs the same parents. `*apart` is not written on
    // this path, so callers set it to false before the call.
    if (!readChain(ctx, pdf_annot_obj(ctx, widget), &chain))
        return false;
    // Allocated by MuPDF and owned here, hence the fz_free once the comparison is done.
    char *other = pdf_field_name(ctx, pdf_annot_obj(ctx, widget));
    // Widgets with one name either hang below the same head and share its value, or belong to
    // separate fields that need the value set too. A separate read-only field is not `apart`, yet
    // still counts as sharing the name.
    const bool same = other && strcmp(other, name) == 0;
    fz_free(ctx, other);
    *apart = same && pdf_objcmp(ctx, namedField(ctx, chain), head) != 0
             && !(pdf_to_int(ctx, inherited(ctx, chain, PDF_NAME(Ff))) & PDF_FIELD_IS_READ_ONLY);
    return same;
}

} // namespace

// Checks the request against pageFormFields, prepares the C values, then makes the change in one
// fz_try: first the widget, then same-named fields on its page, then those on `sharing_pages`.
// Refusals before the fz_try leave the form as it was. `changed_pages` is filled only on success,
// with `pageIndex` first.
bool MupdfDocument::setFormFieldValue(int pageIndex, int id, const PdfFormValue &value,
                                      const QList<int> &sharing_pages, QList<int> *changed_pages, QString *error)
{
    if (changed_pages)
        changed_pages->clear();
    fz_context *ctx = nullptr;
    pdf_document *pdf = nullptr;
    if (!beginPdfCall(&ctx, &pdf, QString(), error) || !checkUsable(ctx, pageIndex, error))
        return false;
    if (!pdf || id <= 0)
        return fail(error, QStringLiteral("No such field on the page"));
    int page_count = 0;
    if (!pageCount(&page_count, error))
        return false;

    // Everything MuPDF is handed is prepared here, outside fz_try.
    QList<PdfFormField> present;
    // Reading the page the same way the caller did gives kind, flags and limits with inheritance
    // applied. `target` points into `present`, so the list must not change from here on.
    if (!pageFormFields(pageIndex, &present, error))
        return false;
    const PdfFormField *target = nullptr;
    for (const PdfFormField &field : present) {
        if (field.id == id)
            target = &field;
    }
    if (!target)
        return fail(error, QStringLiteral("No such field on the page, or its field tree is damaged"));
    if (target->read_only)
        return fail(error, QStringLiteral("The field \"%1\" is read-only").arg(target->name));
    if ((target->kind == PdfFieldKind::CheckBox || target->kind == PdfFieldKind::RadioButton)
        && target->on_state.isEmpty())
        return fail(error, QStringLiteral("The field \"%1\" has no state to turn on").arg(target->name));
    if (target->kind == PdfFieldKind::PushButton || target->kind == PdfFieldKind::Signature
        || target->kind == PdfFieldKind::Unknown)
        return fail(error, QStringLiteral("The field \"%1\" takes no value").arg(target->name));
    ValueToSet to_set;
    QString text = value.text.left(PdfFormLimits::MAX_VALUE);
    // Counted in QString characters before encoding: with a limit of 3, "née1" becomes "née",
    // which is four bytes in UTF-8.
    if (target->max_length > 0)
        text.truncate(target->max_length);
    to_set.text = text.toUtf8();
    to_set.checked = value.checked;
    for (const QString &selected : value.selected.mid(0, PdfFormLimits::MAX_OPTIONS))
        to_set.selected.push_back(selected.toUtf8());
    // Text typed into a combo box comes without a selection; it is passed on as the single choice,
    // because applyValue reads only the selection for choice fields.
    if (target->kind == PdfFieldKind::ComboBox && value.selected.isEmpty() && !text.isEmpty())
        to_set.selected.push_back(to_set.text);
    for (const QByteArray &selected : to_set.selected)
        to_set.selected_pointers.push_back(selected.constData());
    // With pageIndex 2 of 5 pages, sharing pages 2, 4, 4 and 9 come down to 4. A duplicate would
    // make the page be loaded and reported twice.
    std::vector<int> other_pages;
    for (int page : sharing_pages) {
        if (page != pageIndex && page >= 0 && page < page_count
            && std::find(other_pages.begin(), other_pages.end(), page) == other_pages.end())
            other_pages.push_back(page);
    }

    pdf_page *page = nullptr;
    pdf_page *other = nullptr;
    char *name = nullptr;
    int found = 0;
    // One flag per entry of `other_pages`, allocated before fz_try. The flags live on the heap, so
    // they need no fz_var, unlike the locals below.
    std::vector<int> changed(size_t(other_pages.size()), 0);
    fz_var(page);
    fz_var(other);
    fz_var(name);
    fz_var(found);
    fz_try(ctx)
    {
        settleBeforeChange(ctx, pdf);
        page = pdf_load_page(ctx, pdf, pageIndex);
        pdf_annot *widget = findWidget(ctx, page, id);
        FieldChain chain;
        // A widget in a looping tree is not handed to MuPDF's field calls.
        if (widget && readChain(ctx, pdf_annot_obj(ctx, widget), &chain)) {
            // Tells a widget that was not found, which raises no exception, from a finished
            // change; tested after the fz_try.
            found = 1;
            // Head and name are what the widgets on this page and the others are compared with.
            // `head` is borrowed, while `name` is a copy freed in fz_always.
            pdf_obj *head = namedField(ctx, chain);
            name = pdf_field_name(ctx, pdf_annot_obj(ctx, widget));
            applyValue(ctx, widget, to_set);
            for (pdf_annot *each = pdf_first_widget(ctx, page); each; each = pdf_next_widget(ctx, each)) {
                bool apart = false;
                if (each != widget && sharesName(ctx, each, name, head, &apart) && apart)
                    applyValue(ctx, each, to_set);
            }
            // Runs after all values on the page are set, so that its appearances are drawn from
            // the final state.
            pdf_update_page(ctx, page);
            for (size_t i = 0; i < changed.size(); ++i) {
                other = pdf_load_page(ctx, pdf, other_pages[i]);
                for (pdf_annot *each = pdf_first_widget(ctx, other); each; each = pdf_next_widget(ctx, each)) {
                    bool apart = false;
                    if (!sharesName(ctx, each, name, head, &apart))
                        continue;
                    // Set even when no value had to be applied: a widget of the same field shows
                    // the new value, so its page looks different too.
                    changed[i] = 1;
                    if (apart)
                        applyValue(ctx, each, to_set);
                }
                // Widgets of the same field there are drawn again too.
                pdf_update_page(ctx, other);
                fz_drop_page(ctx, reinterpret_cast<fz_page *>(other));
                // Cleared after the drop, or fz_always would drop the page a second time.
                other = nullptr;
            }
        }
    }
    fz_always(ctx)
    {
        // Reached with or without an exception. Whatever was not obtained is still null, which
        // MuPDF's free and drop calls accept.
        fz_free(ctx, name);
        fz_drop_page(ctx, reinterpret_cast<fz_page *>(other));
        fz_drop_page(ctx, reinterpret_cast<fz_page *>(page));
    }
    fz_catch(ctx)
    {
        // Needed on failure too, since some widgets may already have their new value when a later
        // step throws.
        noteAnnotationsChanged(ctx);
        return failWithCaught(error, ctx);
    }
    if (!found)
        return fail(error, QStringLiteral("No such field on the page, or its field tree is damaged"));
    if (changed_pages) {
        *changed_pages << pageIndex;
        for (size_t i = 0; i < changed.size(); ++i) {
            if (changed[i])
                *changed_pages << other_pages[i];
        }
    }
    noteAnnotationsChanged(ctx);
    return true;
}
