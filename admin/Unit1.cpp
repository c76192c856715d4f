#include "Unit1.h"

namespace orv::admin {

TForm1::TForm1(QWidget* parent) : QMainWindow(parent) {
    setObjectName("Form1");
    setWindowTitle(QStringLiteral("Зарядная станция (7.10.13)"));
    resize(400, 200);
}

}  // namespace orv::admin
