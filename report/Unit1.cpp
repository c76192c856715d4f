#include "Unit1.h"

namespace orv::report {

TForm1::TForm1(QWidget* parent) : QMainWindow(parent) {
    setObjectName("Form1");
    setWindowTitle(QStringLiteral("Зарядная станция - Отчет(23.12.13)"));
    resize(793, 414);
}

}  // namespace orv::report
