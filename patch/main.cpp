#include <QApplication>

#include "Unit3.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    orv::patch::TFormNBS window;
    window.show();
    return app.exec();
}
