// The yardstick of the start-up benchmark: a bare Qt program showing a main
// window of the same kind as the program's (menu bar, tool bar, a list and a
// status bar), with nothing to read.
#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>
#include <QTreeView>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle("Bare Qt window");
    window.menuBar()->addMenu("&File")->addAction("E&xit", &app, &QApplication::quit);
    window.addToolBar("Tools")->addAction("New");
    window.setCentralWidget(new QTreeView);
    window.statusBar()->showMessage("Ready");
    window.resize(900, 600);
    window.show();
    return app.exec();
}
