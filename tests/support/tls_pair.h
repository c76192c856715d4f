#pragma once

// A self-signed certificate for 127.0.0.1 and its EC key, for services the tests start over TLS;
// valid for a hundred years, and for nothing but tests.
namespace orv::test {

inline constexpr const char* kTlsCertificate = R"(-----BEGIN CERTIFICATE-----
MIIBfjCCASWgAwIBAgIUf4FbYilqoD4xgcHsAdpRqsKxztcwCgYIKoZIzj0EAwIw
FDESMBAGA1UEAwwJMTI3LjAuMC4xMCAXDTI2MTIxMzA5MjkxMFoYDzIxMjYxMTE5
MDkyOTEwWjAUMRIwEAYDVQQDDAkxMjcuMC4wLjEwWTATBgcqhkjOPQIBBggqhkjO
PQMBBwNCAARpiGaJFOe8VpFYzyZgmD7NuJ2/RAH81cSmkkhvvLrJJDQxRXyzrquB
QHUDs1LOIr2WqVjrjG+UZl6SKgCSS03jo1MwUTAdBgNVHQ4EFgQUi52pI6DjYxPN
huYnqUHE218MEcYwHwYDVR0jBBgwFoAUi52pI6DjYxPNhuYnqUHE218MEcYwDwYD
VR0TAQH/BAUwAwEB/zAKBggqhkjOPQQDAgNHADBEAiBG9Pzn52+vbi/DHGEjAsuu
gXarne5ef3lKzJ9Y9VBBcgIgXB5OwpUdMlhDWtdYlS8JEOO9gVizrI9HfE/HG7DY
t8E=
-----END CERTIFICATE-----
)";

inline constexpr const char* kTlsKey = R"(-----BEGIN PRIVATE KEY-----
MIGHAgEAMBMGByqGSM49AgEGCCqGSM49AwEHBG0wawIBAQQgyzZg3HeP5Rky7W9I
GqVvQGfO5PFSfYclSauzsH7qMZShRANCAARpiGaJFOe8VpFYzyZgmD7NuJ2/RAH8
1cSmkkhvvLrJJDQxRXyzrquBQHUDs1LOIr2WqVjrjG+UZl6SKgCSS03j
-----END PRIVATE KEY-----
)";

}  // namespace orv::test
