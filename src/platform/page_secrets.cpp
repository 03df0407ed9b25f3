/*
 * Checks a page's message about a secret and turns it into one asynchronous Secret Service call,
 * with an in-memory table as the fallback. run_secrets_call checks the name before it looks at the
 * call text, then hands over to the get, set or delete helper; the value is checked for set alone.
 * The helpers pass the Responder into a callback, so the page's answer follows the service's
 * answer rather than the return of run_secrets_call. The service and the memory table share one
 * key, the checked name.
 */
#include "platform/page_secrets.hpp"

#include <algorithm>
#include <cctype>
#include <utility>

namespace vdr::platform {

namespace {

bool valid_name(const std::string& name) {
    // The lambda takes unsigned char because std::isalnum is undefined for negative values, which
    // a plain char may hold. The empty test is needed because all_of is true for an empty range.
    return !name.empty() && name.size() <= kSecretNameMaxBytes &&
           std::all_of(name.begin(), name.end(), [](unsigned char c) {
               return std::isalnum(c) || c == '.' || c == '_' || c == '-';
           });
}

// The failure texts name the rule, never the value.
Result<std::string> checked_name(const Json& message) {
    auto it = message.find("name");
    // The type is tested before get_ref, which throws on a value that is not a string.
    if (it == message.end() || !it->is_string() || !valid_name(it->get_ref<const std::string&>()))
        return fail("secret name must be 1 to " + std::to_string(kSecretNameMaxBytes) +
                    " letters, digits, '.', '_' or '-'");
    return it->get<std::string>();
}

Result<std::string> checked_value(const Json& message) {
    auto it = message.find("value");
    if (it == message.end() || !it->is_string()) return fail("secret value must be a text");
    const auto& v = it->get_ref<const std::string&>();
    if (v.size() > kSecretValueMaxBytes)
        return fail("secret value is longer than " + std::to_string(kSecretValueMaxBytes) + " bytes");
    if (v.find('\0') != std::string::npos) return fail("secret value must not hold NUL characters");
    return v;
}

AnswerJson stored(bool is_protected) { return AnswerJson{{"protected", is_protected}}; }

void get_secret(App& app, const std::string& name, Responder respond) {
    secret_service_lookup(app, name, [&app, name, respond](Result<std::optional<std::string>> found) {
        // A failed lookup and a successful one that found nothing both fall through to the memory
        // copy.
        if (found && found.value()) {
            respond.resolve(*found.value());
            return;
        }
        // Nothing protected under the name: a copy kept in memory this run, else none.
        auto kept = unprotected_secrets(app).get(name);
        respond.resolve(kept ? AnswerJson(*kept) : AnswerJson(nullptr));
    });
}

void set_secret(App& app, const std::string& name, std::string value, Responder respond) {
    secret_service_store(app, name, value, [&app, name, value, respond](Status done) {
        if (done) {
            // Drops the memory copy once the service holds the value; otherwise a later failed
            // lookup would answer with an outdated one.
            unprotected_secrets(app).erase(name);
            respond.resolve(stored(true));
            return;
        }
        unprotected_secrets(app).set(name, value);
        respond.resolve(stored(false));
    });
}

void delete_secret(App& app, const std::string& name, Responder respond) {
    // Erased at once rather than in the callback, so a get made meanwhile cannot fall back to the
    // memory copy.
    unprotected_secrets(app).erase(name);
    // Without a Secret Service nothing of the name is stored anywhere else.
    secret_service_clear(app, name, [respond](Status) { respond.resolve(nullptr); });
}

}  // namespace

void run_secrets_call(App& app, const Json& message, Responder respond) {
    auto name = checked_name(message);
    if (!name) {
        respond.reject(name.error());
        return;
    }
    auto call = message.find("call");
    const std::string kind = call != message.end() && call->is_string() ? call->get<std::string>() : std::string();
    if (kind == "get") {
        get_secret(app, name.value(), std::move(respond));
    } else if (kind == "set") {
        auto value = checked_value(message);
        if (!value) respond.reject(value.error());
        else set_secret(app, name.value(), std::move(value.value()), std::move(respond));
    } else if (kind == "delete") {
        delete_secret(app, name.value(), std::move(respond));
    } else {
        respond.reject("unknown secrets call");
    }
}

}  // namespace vdr::platform
