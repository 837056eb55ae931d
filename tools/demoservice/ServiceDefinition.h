#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tools/demoservice/IMAccounts.h"
#include "tools/demoservice/Router.h"
#include "tools/demoservice/StorageLimits.h"

namespace demoservice {

// A JSON seed file of resources/demo/ and the table it fills.
struct SeedFile {
    std::string table;
    std::string fileName;
};

// Everything the endpoint families add to the service: their routes, the tables they keep
// their state in, and the seed files that fill those tables on first start.
class ServiceDefinition {
public:
    Router& routes() { return router_; }
    const Router& routes() const { return router_; }

    // A "CREATE TABLE IF NOT EXISTS ..." statement (run at every start, so new tables appear
    // in an existing store).
    void table(std::string createStatement) { tables_.push_back(std::move(createStatement)); }
    // A step run at every start after the tables, before the seeds: for a store made before a
    // table changed. The tables' statements run again after the steps, so a table a step made
    // anew gets its indexes.
    void migration(std::function<void(Store&)> step) { migrations_.push_back(std::move(step)); }
    // Seeds `table` from the file the first time the store lacks that seed.
    void seed(std::string table, std::string fileName) {
        seeds_.push_back({std::move(table), std::move(fileName)});
    }

    const std::vector<std::string>& tables() const { return tables_; }
    const std::vector<std::function<void(Store&)>>& migrations() const { return migrations_; }
    const std::vector<SeedFile>& seeds() const { return seeds_; }

    // The IM accounts the sign-in endpoints issue; the service tells it its IM server before
    // the first request.
    const std::shared_ptr<IMAccounts>& imAccounts() const { return imAccounts_; }

    // The key the payment providers sign their notifications with; the service sets it
    // before the first request. Empty: no notification is taken.
    const std::shared_ptr<std::string>& payNotifyKey() const { return payNotifyKey_; }

    // What a user may store; the service sets it before the first request.
    const std::shared_ptr<StorageLimits>& storageLimits() const { return storageLimits_; }

private:
    Router router_;
    std::shared_ptr<IMAccounts> imAccounts_ = std::make_shared<IMAccounts>();
    std::shared_ptr<std::string> payNotifyKey_ = std::make_shared<std::string>();
    std::shared_ptr<StorageLimits> storageLimits_ = std::make_shared<StorageLimits>();
    std::vector<std::string> tables_;
    std::vector<std::function<void(Store&)>> migrations_;
    std::vector<SeedFile> seeds_;
};

}  // namespace demoservice
