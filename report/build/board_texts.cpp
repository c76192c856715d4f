/*
 * Builds the two text lines shown above the board, from the counts and from a moment printed with
 * BoardMomentTime.
 */
#include "board_texts.h"

namespace orv::report {

QString BoardCountsLine(std::size_t out, std::size_t overdue) {
    return QStringLiteral("В шахте: %1, Задержались: %2").arg(out).arg(overdue);
}

QString BoardUpdatedLine(BoardMoment serverNow) {
    return QStringLiteral("Обновлено ") + QString::fromStdString(BoardMomentTime(serverNow));
}

}  // namespace orv::report
