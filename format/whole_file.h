#pragma once

#include <QString>

#include <functional>

class QIODevice;

namespace orv {

// Writes a file whole or not at all: the bytes go beside it and take its name only once all of
// them are written, so that a failure leaves no half file under the name and an earlier file of
// the name as it was. False when anything failed.
bool WriteWholeFile(const QString& fileName, const std::function<bool(QIODevice& file)>& write);

}  // namespace orv
