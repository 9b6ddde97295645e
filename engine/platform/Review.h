#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

namespace engine {

// How a review-service operation ended.
enum class ReviewError { NoError, ServiceUnavailable, NetworkError, InvalidRequest, InternalError };

std::string_view ReviewErrorName(ReviewError error);  // "NoError", "NetworkError", ...

// The service's permission to show the review dialogue once, obtained by RequestReviewFlow().
struct ReviewTicket {
    std::uint64_t id = 0;  // 0: no ticket
    explicit operator bool() const { return id != 0; }
    friend bool operator==(ReviewTicket, ReviewTicket) = default;
};

// An asynchronous operation of the review service. The caller keeps it and polls `isDone` (a
// routine waits on it); the service fills it in on the main thread.
struct ReviewOperation {
    bool isDone = false;
    ReviewError error = ReviewError::NoError;
    ReviewTicket ticket;  // set when a request succeeded
};

// The store's in-app review service (the review manager): first request a flow, which yields a
// ticket, then launch the flow with that ticket, which shows the store's dialogue.
class ReviewService {
public:
    virtual ~ReviewService() = default;
    virtual std::shared_ptr<const ReviewOperation> RequestReviewFlow() = 0;
    virtual std::shared_ptr<const ReviewOperation> LaunchReviewFlow(ReviewTicket ticket) = 0;
};

}  // namespace engine
