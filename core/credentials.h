#pragma once

#include <string>

// Where and as whom a program connects: what the connection boxes hold, or what a program without
// windows reads from its settings.
namespace orv {

inline constexpr const char* kDefaultHost = "127.0.0.1";
inline constexpr const char* kDefaultUser = "root";

struct Credentials {
    std::string host;  // Windows-1251, as the client library gets them
    std::string user;
    std::string password;
};

}  // namespace orv
