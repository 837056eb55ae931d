#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "goods/catalogue/SearchView.h"
#include "ui/TNBaseSearchVC.h"

// The goods search: before anything is typed the recent and hot words as chips, while typing
// the service's suggestions; a chosen word is remembered and opens a keyword goods list (a
// picking screen sharing the cart when the screen below the search picks goods).
class GoodsSearchVC : public TNBaseSearchVC, public SearchViewDelegate {
public:
    static constexpr const char* kHotWordsPath = "/api/search/hotwords";
    static constexpr const char* kSuggestionsPath = "/api/search/listbyword";

    void viewDidLoad() override;
    void initializeView() override;
    void initializeData() override;
    void requestHotWords();
    // The stored recent words; none when there are none.
    static std::optional<std::vector<std::string>> getHistory();
    // The recent-word rule: a known word swaps places with the first word; a new one goes
    // first.
    void savehistorySearch(const std::string& word);
    void searchConfirmWithKeyword(const std::string& word);

    std::optional<HttpRequestTask> makeRequestTaskWithType(std::int64_t type) override;
    void onRequestSuccess(const std::shared_ptr<RequestOperation>& operation) override;
    void onRequestFail(const std::shared_ptr<RequestOperation>& operation, std::int64_t type,
                       const sys::Error& error) override;
    void TNBaseTableViewControllerItemSelected(const std::shared_ptr<TNModelItem>& item,
                                               const sys::IndexPath& indexPath) override;
    void scrollViewDidScroll(sys::ScrollView& scrollView) override;
    void textFieldDidChanged() override;
    bool textFieldShouldReturn(sys::TextField& field) override;

    void searchViewDidScroll(SearchView& view) override;
    void searchViewSelectedWord(const std::string& word) override;

    const std::shared_ptr<SearchView>& collectView() const { return collectView_; }

private:
    // A suggestion request for text typed while an earlier one ran.
    void requestLatestSuggestions();

    std::shared_ptr<SearchView> collectView_;
    // The text the running or last suggestion request asked for.
    std::string askedWord_;
};
