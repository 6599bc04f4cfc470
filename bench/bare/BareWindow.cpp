// merolin-bare-window: the smallest Qt widgets program that puts a light
// "page" with dark text on screen, the reference the reader's start-up is
// compared with under the outside harness (shared/peers). Same window size
// and style as the reader's main window; nothing else.
#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QStyleFactory>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QMainWindow window;
    auto *page = new QLabel(QStringLiteral("A bare Qt window\n\nwith a few lines of text on a white page,\n"
                                           "drawn in its first frame."));
    page->setAlignment(Qt::AlignCenter);
    page->setAutoFillBackground(true);
    page->setStyleSheet(QStringLiteral("background: white; color: black; font-size: 24px;"));
    window.setCentralWidget(page);
    window.resize(1200, 800);
    window.show();
    return QApplication::exec();
}
