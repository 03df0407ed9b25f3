// The simulated Secret Service: items by name in the simulation's record. Each
// answer is queued for the main thread, so a page waits for it as it would for
// the bus; a request while no service is present fails. Only names are recorded,
// never values.
#include <utility>

#include "platform/secrets.hpp"
#include "platform/sim/state.hpp"

namespace vdr::platform {

namespace {

// Runs `act` under the lock when a service is present, then answers on the main queue.
template <class Answer, class Act>
void answer_later(App& app, sim::OpKind op, const std::string& name, std::function<void(Answer)> done,
                  Act act) {
    auto s = sim::state();
    std::optional<Answer> answer;
    {
        std::lock_guard<std::mutex> g(s->m);
        if (s->secret_service) answer.emplace(act(*s));
    }
    sim::record(op, name, answer ? "" : "no service");
    Answer result = answer ? std::move(*answer) : Answer(fail("no Secret Service answered"));
    post_to_main_thread(app, [done = std::move(done), result = std::move(result)](App&) { done(result); });
}

}  // namespace

void secret_service_lookup(App& app, const std::string& name, SecretLookupDone done) {
    using Lookup = Result<std::optional<std::string>>;
    answer_later<Lookup>(app, sim::OpKind::SecretLookup, name, std::move(done), [&](sim::State& s) {
        auto it = s.secret_items.find(name);
        return Lookup(it == s.secret_items.end() ? std::nullopt : std::optional<std::string>(it->second));
    });
}

void secret_service_store(App& app, const std::string& name, const std::string& value, SecretDone done) {
    answer_later<Status>(app, sim::OpKind::SecretStore, name, std::move(done), [&](sim::State& s) {
        s.secret_items[name] = value;
        return ok_status();
    });
}

void secret_service_clear(App& app, const std::string& name, SecretDone done) {
    answer_later<Status>(app, sim::OpKind::SecretClear, name, std::move(done), [&](sim::State& s) {
        s.secret_items.erase(name);
        return ok_status();
    });
}

UnprotectedSecrets& unprotected_secrets(App&) { return sim::state()->unprotected; }

}  // namespace vdr::platform

namespace vdr::sim {

void set_secret_service(bool present) {
    auto s = state();
    std::lock_guard<std::mutex> g(s->m);
    s->secret_service = present;
}

std::map<std::string, std::string> secret_service_items() {
    auto s = state();
    std::lock_guard<std::mutex> g(s->m);
    return s->secret_items;
}

}  // namespace vdr::sim
