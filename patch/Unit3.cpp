#include "Unit3.h"

namespace orv::patch {

TFormNBS::TFormNBS(QWidget* parent) : QWidget(parent) {
    setObjectName("FormNBS");
    setWindowTitle(QStringLiteral("Изменение базы"));
    resize(400, 200);
}

}  // namespace orv::patch
