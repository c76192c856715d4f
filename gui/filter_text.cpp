/*
 * Encodes a filter box's text to Windows-1251 for a query; when a character has no Windows-1251
 * form, it shows a message naming the box and those characters and returns nothing.
 */
#include "filter_text.h"

#include "cp1251_codec.h"
#include "messages.h"

namespace orv {

std::optional<std::string> FilterTextOrTell(QWidget* window, const QString& text,
                                            const QString& boxCaption) {
    cp1251::Encoded encoded = cp1251::fromQString(text);
    if (!encoded.ok()) {
        showMessage(window, QStringLiteral("Ошибка: поле «%1» содержит символы, которых нет в "
                                           "кодировке базы: %2")
                                .arg(boxCaption, encoded.unencodable));
        return std::nullopt;
    }
    return std::move(encoded.bytes);
}

}  // namespace orv
