/*
 * Settles calls whose result carries no value and starts the jobs that answer from a worker
 * thread.
 */
#include "lib/commands/command.hpp"

#include "platform/threads.hpp"

namespace vdr::commands {

using platform::AnswerJson;
using platform::Responder;

void answer(Responder& r, Status&& s) {
    if (s) r.resolve(AnswerJson(nullptr));
    else r.reject(s.error());
}

void on_worker(Responder& r, std::function<void(Responder&)> job) {
    // The responder is captured by value because the job can outlive this call and the caller's
    // reference.
    bool started = platform::spawn_worker([r, job = std::move(job)]() mutable { job(r); });
    if (!started) r.reject("failed to spawn thread");
}

}  // namespace vdr::commands
