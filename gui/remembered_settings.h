#pragma once

class QWidget;

// What a program remembers between runs, in the platform's usual settings store under the
// organisation and application names its main sets. Never a password.
namespace orv {

struct ConnectionFields;

// Puts the host and user remembered last into the boxes, where there are any.
void RestoreConnectionFields(const ConnectionFields& fields);
// Remembers the host and user of a connection that worked.
void RememberConnectionFields(const ConnectionFields& fields);

// Gives the window its remembered size and place, and remembers them whenever it closes.
void KeepWindowPlace(QWidget& window);

}  // namespace orv
