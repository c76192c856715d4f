#pragma once

#include <QString>

#include <optional>
#include <string>

class QWidget;

namespace orv {

// The text of a box that filters, in Windows-1251; nothing, after telling the user which box
// holds which characters, when Windows-1251 lacks one of them: standing as "?", it would match a
// stored "?" instead of nothing.
std::optional<std::string> FilterTextOrTell(QWidget* window, const QString& text,
                                            const QString& boxCaption);

}  // namespace orv
