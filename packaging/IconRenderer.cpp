// Build tool: renders the program's icon into the hicolor theme layout,
//   <output>/hicolor/<n>x<n>/apps/<name>.png   for each size given
//   <output>/hicolor/scalable/apps/<name>.svg
// from the same QPainter drawing the program shows at run time.

#include "ui/AppIcon.h"

#include <QDir>
#include <QGuiApplication>
#include <QPainter>
#include <QSvgGenerator>

#include <cstdio>

namespace {
// Saving an image or an SVG does not create missing folders, so the folder is made before the path
// is handed out. If it cannot be made, the caller's save or painter begin fails.
QString icon_path(const QString &output, const QString &size_folder, const QString &file_name)
{
    const QString folder = output + QStringLiteral("/hicolor/") + size_folder + QStringLiteral("/apps");
    QDir().mkpath(folder);
    return folder + QLatin1Char('/') + file_name;
}

bool write_png(const QString &output, const QString &name, int size)
{
    // One arg call fills both %1 places: 48 gives "48x48".
    const QString size_folder = QStringLiteral("%1x%1").arg(size);
    return AppIcon::image(size).save(icon_path(output, size_folder, name + QStringLiteral(".png")), "PNG");
}

bool write_svg(const QString &output, const QString &name, const QString &title)
{
    QSvgGenerator generator;
    generator.setFileName(icon_path(output, QStringLiteral("scalable"), name + QStringLiteral(".svg")));
    // The view box matches the size, so painter coordinates go into the SVG unscaled.
    generator.setSize(QSize(AppIcon::CANVAS_SIZE, AppIcon::CANVAS_SIZE));
    generator.setViewBox(QRect(0, 0, AppIcon::CANVAS_SIZE, AppIcon::CANVAS_SIZE));
    generator.setTitle(title);
    // Declared after the generator so that it is destroyed first; a painter must not outlive its
    // device.
    QPainter painter;
    if (!painter.begin(&generator))
        return false;
    AppIcon::paint(painter);
    return painter.end();
}
} // namespace

int main(int argc, char **argv)
{
    // Runs during the build: no display is needed to draw.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The platform is picked during construction, so the variable has to be set by then.
    QGuiApplication app(argc, argv);
    const QStringList arguments = QGuiApplication::arguments();
    // Five is the program name, the three fixed arguments and at least one size.
    if (arguments.size() < 5) {
        std::fprintf(stderr, "usage: %s OUTPUT_FOLDER ICON_NAME TITLE PNG_SIZE...\n", argv[0]);
        return 2;
    }
    const QString output = arguments.at(1);
    const QString name = arguments.at(2);
    for (const QString &size_text : arguments.mid(4)) {
        // toInt gives 0 for text that is no number, so the check below refuses "abc" along with 0
        // and negative sizes. Icons already written stay in place.
        const int size = size_text.toInt();
        if (size <= 0 || !write_png(output, name, size)) {
            std::fprintf(stderr, "cannot write the %dx%d icon\n", size, size);
            return 1;
        }
    }
    if (!write_svg(output, name, arguments.at(3))) {
        std::fprintf(stderr, "cannot write the scalable icon\n");
        return 1;
    }
    return 0;
}
