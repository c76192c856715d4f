#pragma once

#include <QWidget>

namespace orv::patch {

// The one window of the upgrade program.
class TFormNBS : public QWidget {
    Q_OBJECT
  public:
    explicit TFormNBS(QWidget* parent = nullptr);
};

}  // namespace orv::patch
