#pragma once
// The page's calls on the protected storage: {kind: "secrets", call: "get" |
// "set" | "delete", name, value}. Names and values are checked here: a name is
// 1 to 64 of the letters, digits, ".", "_" and "-"; a value is a text of at most
// 4,096 bytes without NUL characters.
#include "platform/app.hpp"
#include "platform/secrets.hpp"

namespace vdr::platform {

// get answers the text or null; set answers {protected: true} once the Secret
// Service holds the value, {protected: false} when it is only in memory; delete
// answers null. Called on the main thread by the page-call router.
void run_secrets_call(App& app, const Json& message, Responder respond);

}  // namespace vdr::platform
