#include "whole_file.h"

#include <QSaveFile>

namespace orv {

bool WriteWholeFile(const QString& fileName, const std::function<bool(QIODevice& file)>& write) {
    // Qt's commit() misses a failure of the last buffered write, all of a file smaller than the
    // buffer (a few pages on a full disk): the buffer is written out and checked first.
    QSaveFile file(fileName);
    const bool written = file.open(QIODevice::WriteOnly) && write(file) && file.flush();
    if (!written || !file.commit()) {
        file.cancelWriting();
        return false;
    }
    return true;
}

}  // namespace orv
