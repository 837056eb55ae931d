#pragma once

#include <httplib.h>

#include <filesystem>
#include <string>

#include "tools/demoservice/RequestSignature.h"

// The writes the bench measures (scripts/bench-demo-service with BENCH_ROWS=writes): a
// purchase report beside stores of a few and of many reports, a payment from the balance and a
// sign-in, each sent one after another over one connection, as a phone sends them.
namespace benchwrites {

// Adds `count` men to the store in `folder`, each signed in, and prints their numbers and
// tokens, a line each.
int addMen(const std::filesystem::path& folder, int count);

// Adds `count` reports to the store in `folder`, as the service keeps them: two purchases (each
// a trade of 100 paid and 100 failed orders, the most a report holds) to a visit, spread over
// the men added.
int addReports(const std::filesystem::path& folder, int count);

// Sends `count` requests of `what` ("report", "payment" or "sign-in") to the service at `url`,
// one after another over one connection, each for the next man of the file `men` (from the
// `first` on); a sign-in's code is read from the service's log `log`. Prints how many were
// timed and their mean, 50th, 90th and 99th percentile in us; a request the service refuses
// ends it with an error.
int drive(const std::string& what, const std::string& url, const std::filesystem::path& men,
          int first, int count, const std::filesystem::path& log);

// The purchase report's route, doing what the service does for it on the same store: the
// signature over the plain parameters, the token, the day's count, the trade looked up by its
// index, the purchase recorded, the report kept and the oldest past the bound dropped, in one
// transaction on one writer connection, and the same log line and reply.
void serveReports(httplib::Server& server, const std::filesystem::path& file,
                  const demoservice::RequestSignature& signature);

}  // namespace benchwrites
