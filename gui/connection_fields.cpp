/*
 * Builds the three labelled connection boxes in a grid and reads their contents back as
 * Windows-1251 bytes. addConnectionFields fills the host and user boxes with defaults and masks
 * the password when asked. readCredentials encodes host, user and password in that order and stops
 * at the first box that holds a character Windows-1251 lacks, returning a message that names that
 * box instead of the credentials.
 */
#include "connection_fields.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

#include "cp1251_codec.h"

namespace orv {
namespace {

// The label is handed back through `label` so the caller's struct gets both widgets; the label
// goes in column 0 and the box in column 1 of `row`.
QLineEdit* addLabelledBox(QWidget* parent, QGridLayout* layout, int row, const char* labelName,
                          const QString& caption, const char* boxName, QLabel** label) {
    *label = new QLabel(caption, parent);
    (*label)->setObjectName(labelName);
    auto* box = new QLineEdit(parent);
    box->setObjectName(boxName);
    layout->addWidget(*label, row, 0);
    layout->addWidget(box, row, 1);
    return box;
}

// On success the bytes are moved into `out`; on failure `out` is left as it was, and the message
// gives the characters the encoder could not map.
std::optional<QString> encodeBox(const QLineEdit* box, const QString& boxCaption,
                                 std::string& out) {
    cp1251::Encoded encoded = cp1251::fromQString(box->text());
    if (!encoded.ok()) {
        return QStringLiteral("Поле «%1» содержит символы, которые нельзя передать серверу: %2")
            .arg(boxCaption, encoded.unencodable);
    }
    out = std::move(encoded.bytes);
    return std::nullopt;
}

}  // namespace

ConnectionFields addConnectionFields(QWidget* parent, QGridLayout* layout, int firstRow,
                                     PasswordEcho echo) {
    ConnectionFields fields;
    fields.EditHOST =
        addLabelledBox(parent, layout, firstRow, "Label3", "host", "EditHOST", &fields.Label3);
    fields.EditHOST->setText(kDefaultHost);
    fields.EditU = addLabelledBox(parent, layout, firstRow + 1, "Label2",
                                  QStringLiteral("Пользователь"), "EditU", &fields.Label2);
    fields.EditU->setText(kDefaultUser);
    fields.EditP = addLabelledBox(parent, layout, firstRow + 2, "Label1", QStringLiteral("Пароль"),
                                  "EditP", &fields.Label1);
    if (echo == PasswordEcho::Masked) {
        fields.EditP->setEchoMode(QLineEdit::Password);
        // A "*" for each character, whatever the style's own mask character is.
        fields.EditP->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
    }
    return fields;
}

// A Credentials partly filled by the earlier boxes is thrown away when a later box fails.
std::variant<Credentials, QString> readCredentials(const ConnectionFields& fields) {
    Credentials credentials;
    if (auto error = encodeBox(fields.EditHOST, "host", credentials.host)) {
        return *error;
    }
    // The captions repeat those given to the labels, so the message names each box as the user
    // sees it.
    if (auto error = encodeBox(fields.EditU, QStringLiteral("Пользователь"), credentials.user)) {
        return *error;
    }
    if (auto error = encodeBox(fields.EditP, QStringLiteral("Пароль"), credentials.password)) {
        return *error;
    }
    return credentials;
}

}  // namespace orv
