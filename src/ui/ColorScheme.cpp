/*
 * Maps colour names to hex strings for a day and a night palette. Callers pick a palette with
 * forNightMode and look colours up by key, so switching modes changes the values but not the names
 * used. Both palettes are constants with static lifetime, and references to them stay valid while
 * the program runs.
 */
#include "ColorScheme.h"

#include <utility>

ColorScheme::ColorScheme(QList<Entry> entries)
    : _entries(std::move(entries))
{
}

// Keeps the order in which the entries were written, since they are stored as a list and not as a
// hash.
QStringList ColorScheme::keys() const
{
    QStringList names;
    names.reserve(_entries.size());
    for (const Entry &entry : _entries)
        names << entry.first;
    return names;
}

// Searches from the front, so the first of two equal keys would win. The match is case-sensitive,
// and an unknown key gives a null string rather than an error. "primary" gives #2563EB by day and
// #60A5FA by night.
QString ColorScheme::value(const QString &key) const
{
    for (const Entry &entry : _entries) {
        if (entry.first == key)
            return entry.second;
    }
    return {};
}

const ColorScheme &ColorScheme::forNightMode(bool night_mode)
{
    return night_mode ? NIGHT_COLOR_SCHEME : COLOR_SCHEME;
}

// Has the same 22 keys as the night palette; a key added to one alone would look up as an empty
// string in the other. It is constructed at start-up, so static objects in other source files
// cannot count on it being ready before them.
const ColorScheme COLOR_SCHEME({
    {QStringLiteral("primary"), QStringLiteral("#2563EB")},
    {QStringLiteral("primary_light"), QStringLiteral("#3B82F6")},
    {QStringLiteral("primary_dark"), QStringLiteral("#1D4ED8")},
    {QStringLiteral("app_bg"), QStringLiteral("#FFFFFF")},
    {QStringLiteral("sidebar_bg"), QStringLiteral("#F8FAFC")},
    {QStringLiteral("toolbar_bg"), QStringLiteral("#F1F5F9")},
    {QStringLiteral("statusbar_bg"), QStringLiteral("#F8FAFC")},
    {QStringLiteral("surface"), QStringLiteral("#FFFFFF")},
    {QStringLiteral("surface_light"), QStringLiteral("#F8FAFC")},
    {QStringLiteral("text_primary"), QStringLiteral("#1E293B")},
    {QStringLiteral("text_secondary"), QStringLiteral("#475569")},
    {QStringLiteral("text_muted"), QStringLiteral("#64748B")},
    {QStringLiteral("success"), QStringLiteral("#10B981")},
    {QStringLiteral("warning"), QStringLiteral("#F59E0B")},
    {QStringLiteral("danger"), QStringLiteral("#EF4444")},
    {QStringLiteral("info"), QStringLiteral("#06B6D4")},
    {QStringLiteral("hover"), QStringLiteral("#E2E8F0")},
    {QStringLiteral("active"), QStringLiteral("#2563EB")},
    {QStringLiteral("border"), QStringLiteral("#E2E8F0")},
    {QStringLiteral("border_dark"), QStringLiteral("#CBD5E1")},
    {QStringLiteral("accent"), QStringLiteral("#8B5CF6")},
    {QStringLiteral("highlight"), QStringLiteral("#FBBF24")},
});

// Backgrounds are dark and text is light here, and the day's text_primary, #1E293B, returns as the
// surface colour. Not every value differs: highlight is #FBBF24 in both. By day "active" equals
// "primary", but here it equals "primary_dark", so neither key can stand in for the other.
const ColorScheme NIGHT_COLOR_SCHEME({
    {QStringLiteral("primary"), QStringLiteral("#60A5FA")},
    {QStringLiteral("primary_light"), QStringLiteral("#93C5FD")},
    {QStringLiteral("primary_dark"), QStringLiteral("#3B82F6")},
    {QStringLiteral("app_bg"), QStringLiteral("#0F172A")},
    {QStringLiteral("sidebar_bg"), QStringLiteral("#1E293B")},
    {QStringLiteral("toolbar_bg"), QStringLiteral("#1E293B")},
    {QStringLiteral("statusbar_bg"), QStringLiteral("#0F172A")},
    {QStringLiteral("surface"), QStringLiteral("#1E293B")},
    {QStringLiteral("surface_light"), QStringLiteral("#334155")},
    {QStringLiteral("text_primary"), QStringLiteral("#F1F5F9")},
    {QStringLiteral("text_secondary"), QStringLiteral("#E2E8F0")},
    {QStringLiteral("text_muted"), QStringLiteral("#94A3B8")},
    {QStringLiteral("success"), QStringLiteral("#34D399")},
    {QStringLiteral("warning"), QStringLiteral("#FBBF24")},
    {QStringLiteral("danger"), QStringLiteral("#F87171")},
    {QStringLiteral("info"), QStringLiteral("#22D3EE")},
    {QStringLiteral("hover"), QStringLiteral("#334155")},
    {QStringLiteral("active"), QStringLiteral("#3B82F6")},
    {QStringLiteral("border"), QStringLiteral("#475569")},
    {QStringLiteral("border_dark"), QStringLiteral("#64748B")},
    {QStringLiteral("accent"), QStringLiteral("#A78BFA")},
    {QStringLiteral("highlight"), QStringLiteral("#FBBF24")},
});
