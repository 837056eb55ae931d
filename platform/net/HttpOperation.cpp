/*
 * Carries one request from Queued to Finished and lets only the first call of complete() deliver a
 * result. A transfer starts only if markExecuting finds it queued and not cancelled; cancel sets a
 * flag, stops the transfer and posts a completion of its own. The mutex covers the state, the flag
 * and the hooks, while the reply fields are written outside it and belong to the main thread.
 */
#include "platform/net/HttpOperation.h"

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UnboundStep.h"

namespace sys {

HttpOperation::HttpOperation(Request request, HttpSuccess success, HttpFailure failure)
    : request_(std::move(request)), success_(std::move(success)), failure_(std::move(failure)) {}

HttpOperation::State HttpOperation::state() const {
    std::lock_guard lock(mutex_);
    return state_;
}

bool HttpOperation::isCancelled() const {
    std::lock_guard lock(mutex_);
    return cancelled_;
}

void HttpOperation::setHooks(Hooks hooks) {
    std::lock_guard lock(mutex_);
    hooks_ = std::move(hooks);
}

bool HttpOperation::markExecuting() {
    std::lock_guard lock(mutex_);
    if (cancelled_ || state_ != State::Queued) return false;
    state_ = State::Executing;
    return true;
}

void HttpOperation::cancel() {
    std::function<void(HttpOperation&)> cancelTransfer;
    {
        std::lock_guard lock(mutex_);
        if (state_ == State::Finished || cancelled_) return;
        cancelled_ = true;
        // Copied under the lock but called after it is released: the hook receives this operation,
        // and a call to state() from there would lock the same non-recursive mutex again.
        cancelTransfer = hooks_.cancelTransfer;
    }
    if (cancelTransfer) cancelTransfer(*this);
    // The captured pointer keeps the operation alive until the step runs. The empty outcome is
    // enough, since complete() puts the cancellation error in its place.
    RunLoop::main().post(unbound([self = shared_from_this()] { self->complete({}); }));
}

Data HttpOperation::takeResponseData() {
    return responseObject_.isData() ? responseObject_.takeData() : std::exchange(responseData_, {});
}

void HttpOperation::complete(Outcome outcome) {
    HttpSuccess success;
    HttpFailure failure;
    Hooks hooks;
    {
        std::lock_guard lock(mutex_);
        if (state_ == State::Finished) return;
        state_ = State::Finished;
        // A reply that raced with the cancel is dropped whole: an outcome with status 200 becomes
        // status 0 with kCancelled.
        if (cancelled_) {
            outcome = Outcome{};
            outcome.error = Error{"cancelled", HttpErrorCode::kCancelled};
        }
        // Dropping the callbacks here also frees whatever they captured once they have run.
        success = std::move(success_);
        failure = std::move(failure_);
        hooks = std::move(hooks_);
    }
    statusCode_ = outcome.statusCode;
    contentType_ = std::move(outcome.contentType);
    redirectURL_ = std::move(outcome.redirectURL);
    responseData_ = std::move(outcome.bytes);
    responseObject_ = std::move(outcome.reply);
    error_ = std::move(outcome.error);
    if (hooks.ended) hooks.ended(*this);

    auto self = shared_from_this();
    if (error_) {
        if (failure) failure(self, *error_);
    } else if (success) {
        success(self, responseObject_);
    }
}

bool HttpOperation::isObservedBy(const std::weak_ptr<const void>& observer) const {
    const std::weak_ptr<const void> none;
    const auto same = [](const std::weak_ptr<const void>& a, const std::weak_ptr<const void>& b) {
        return !a.owner_before(b) && !b.owner_before(a);
    };
    // owner_before compares control blocks, which last as long as a weak pointer refers to them,
    // so expired tags still match. Two empty pointers would match too, hence the test against
    // none.
    return !same(observer, none) && same(observer_, observer);
}

}  // namespace sys
