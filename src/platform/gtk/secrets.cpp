// The desktop's Secret Service through libsecret's asynchronous calls: the main
// loop keeps running while the service answers, and the answer arrives on the main
// thread, whose context started the call. Items carry the attribute "name" under
// the application's own schema; error texts never hold a value.
#include <libsecret/secret.h>

#include <memory>
#include <utility>

#include "platform/gtk/app_state.hpp"
#include "platform/secrets.hpp"

namespace vdr::platform {

namespace {

// The application's own schema, named after its identifier; one application a
// process, so it is made once and lives as long as libsecret may read it.
const SecretSchema* schema(App& app) {
    static const std::string name = app.context.identifier + ".Secret";
    static const SecretSchema s = {
        name.c_str(),
        SECRET_SCHEMA_NONE,
        {{"name", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
        0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    return &s;
}

std::string failure_text(GError* error) {
    std::string text = std::string("Secret Service: ") + (error && error->message ? error->message : "failed");
    if (error) g_error_free(error);
    return text;
}

template <class Done>
gpointer hold(Done done) {
    return new Done(std::move(done));
}

template <class Done>
std::unique_ptr<Done> take(gpointer data) {
    return std::unique_ptr<Done>(static_cast<Done*>(data));
}

void on_lookup(GObject*, GAsyncResult* result, gpointer data) {
    auto done = take<SecretLookupDone>(data);
    GError* error = nullptr;
    gchar* found = secret_password_lookup_finish(result, &error);
    if (error) {
        (*done)(fail(failure_text(error)));
        return;
    }
    std::optional<std::string> value;
    if (found) {
        value = std::string(found);
        secret_password_free(found);
    }
    (*done)(Result<std::optional<std::string>>(std::move(value)));
}

// A clear that found nothing to remove answers false without an error, and still
// succeeded; a store that answers false did not.
void on_status(GAsyncResult* result, gpointer data, gboolean (*finish)(GAsyncResult*, GError**),
               bool false_is_failure) {
    auto done = take<SecretDone>(data);
    GError* error = nullptr;
    const gboolean ok = finish(result, &error);
    if (error) (*done)(fail(failure_text(error)));
    else if (!ok && false_is_failure) (*done)(fail("Secret Service: refused"));
    else (*done)(ok_status());
}

}  // namespace

void secret_service_lookup(App& app, const std::string& name, SecretLookupDone done) {
    secret_password_lookup(schema(app), nullptr, on_lookup, hold(std::move(done)), "name", name.c_str(), nullptr);
}

void secret_service_store(App& app, const std::string& name, const std::string& value, SecretDone done) {
    const std::string label = app.context.product_name + ": " + name;
    secret_password_store(
        schema(app), SECRET_COLLECTION_DEFAULT, label.c_str(), value.c_str(), nullptr,
        [](GObject*, GAsyncResult* r, gpointer d) { on_status(r, d, secret_password_store_finish, true); },
        hold(std::move(done)), "name", name.c_str(), nullptr);
}

void secret_service_clear(App& app, const std::string& name, SecretDone done) {
    secret_password_clear(
        schema(app), nullptr,
        [](GObject*, GAsyncResult* r, gpointer d) { on_status(r, d, secret_password_clear_finish, false); },
        hold(std::move(done)), "name", name.c_str(), nullptr);
}

UnprotectedSecrets& unprotected_secrets(App& app) { return app.unprotected_secrets; }

}  // namespace vdr::platform
