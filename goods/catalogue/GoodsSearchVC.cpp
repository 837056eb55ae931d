/*
 * Runs the word search: typed text asks for suggestions, and a word from the keyboard, a
 * suggestion row or the panel ends in searchConfirmWithKeyword, which stores it and pushes a goods
 * list. The panel of recent and hot words covers the screen while the field is empty and hides
 * once there is text. Suggestion requests do not overlap; `askedWord_` keeps the text last asked
 * for, and when a request ends it is compared with the field to decide on another.
 */
#include "goods/catalogue/GoodsSearchVC.h"

#include "account/ReplyScope.h"

#include "account/UserCenter.h"
#include "account/UserInfo.h"
#include "goods/catalogue/GoodsListVC.h"
#include "goods/catalogue/GoodsSearchItem.h"
#include "goods/detail/GoodsChooseVC.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/ClassRegistry.h"
#include "platform/uikit/Color.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/TableView.h"
#include "platform/uikit/TextField.h"
#include "shell/AppDelegate.h"
#include "shell/HttpRequestEngine.h"
#include "shell/TNDataWrapper.h"
#include "ui/TNListModel.h"

SYS_REGISTER_CLASS(GoodsSearchVC, TNBaseSearchVC);

void GoodsSearchVC::viewDidLoad() {
    TNBaseSearchVC::viewDidLoad();
    initializeView();
    initializeData();
}

void GoodsSearchVC::initializeView() {
    // Both classes are named by string, so the names have to match the registered ones; renaming
    // either class means changing this line too.
    bindTableCell("GoodsSearchCell", "GoodsSearchListModel");
    tableView()->setBackgroundColor(sys::Color::rgb255(238, 238, 238));
    collectView_ = sys::View::make<SearchView>(view()->bounds());
    collectView_->setDelegate(this);
    view()->addSubview(collectView_);
    // The clear button empties the field in the base; the panel comes back with it.
    const std::weak_ptr<GoodsSearchVC> weakSelf = sys::sharedFrom(this);
    // The handler holds the screen weakly, so that the button does not keep its own screen alive.
    delButton()->addTarget(weakSelf, sys::ControlEvent::TouchUpInside, [weakSelf](sys::Control&) {
        if (const auto self = weakSelf.lock()) self->collectView_->setHidden(false);
    });
}

void GoodsSearchVC::initializeData() {
    requestHotWords();
}

void GoodsSearchVC::requestHotWords() {
    const ReplyScope scope(this);
    HttpRequestEngine::sharedInstance().makeRequestFromUrl(
        kHotWordsPath, HttpRequestEngine::kGet, 0,
        sys::Value::dictionary({{"token", UserCenter::currentUserAccessToken()}}),
        shared_from_this(),
        [scope](const auto&, const sys::Value& reply) {
            const auto self = scope.owner();
            const TNDataWrapper words =
                TNDataWrapper::dataWrapperWithObject(reply).getDataWrapperForKey("data");
            // Stops when the screen is gone, and leaves the panel as it was when the reply brings
            // no hot words.
            if (!self || !words.data().isArray() || words.count() == 0) return;
            std::vector<std::string> hot;
            for (std::size_t i = 0; i < words.count(); ++i) {
                hot.push_back(words.getStringForIndex(static_cast<std::int64_t>(i)));
            }
            // The history is read when the reply arrives, so a word saved while the request ran is
            // included.
            self->collectView_->setDataWithHistoryArray(
                getHistory().value_or(std::vector<std::string>{}), std::move(hot));
        },
        [](const auto&, const sys::Error&) {});
}

std::optional<std::vector<std::string>> GoodsSearchVC::getHistory() {
    const sys::Value stored = sys::UserDefaults::standard().objectForKey(SearchView::kHistoryKey);
    // Anything stored that is not an array counts as no history. A stored empty array gives an
    // empty list instead, and entries that are not strings are skipped.
    if (!stored.isArray()) return std::nullopt;
    std::vector<std::string> words;
    for (const sys::Value& word : *stored.asArray()) {
        if (word.isString()) words.push_back(word.asString());
    }
    return words;
}

void GoodsSearchVC::savehistorySearch(const std::string& word) {
    std::vector<std::string> words = getHistory().value_or(std::vector<std::string>{});
    const auto known = std::find(words.begin(), words.end(), word);
    if (known != words.end()) {
        // With a, b, c, d stored, searching c gives c, b, a, d: only two words move. A word
        // already in front swaps with itself and nothing changes.
        std::iter_swap(words.begin(), known);
    } else {
        words.insert(words.begin(), word);
    }
    sys::Array stored;
    for (const std::string& each : words) stored.push_back(sys::Value(each));
    auto& defaults = sys::UserDefaults::standard();
    defaults.setObject(sys::Value(std::move(stored)), SearchView::kHistoryKey);
    defaults.synchronize();
    // The panel does not exist until the view has loaded, while saving a word works without it.
    if (collectView_) collectView_->refreshHistory();
}

void GoodsSearchVC::searchConfirmWithKeyword(const std::string& word) {
    // An empty word is neither stored nor searched; a single space is not empty and goes through.
    if (word.empty()) return;
    savehistorySearch(word);
    textField()->resignFirstResponder();
    const auto navigator = AppDelegate::currentRootNavigator();
    if (!navigator) return;
    const auto& stack = navigator->viewControllers();
    std::shared_ptr<GoodsChooseVC> picking;
    // Starts at 1 because the bottom screen has nothing beneath it. `picking` is set only when the
    // screen directly below this one is a GoodsChooseVC.
    for (std::size_t i = 1; i < stack.size(); ++i) {
        if (stack[i].get() == this)
            picking = std::dynamic_pointer_cast<GoodsChooseVC>(stack[i - 1]);
    }
    std::shared_ptr<GoodsListVC> list;
    if (picking) {
        auto chooser = std::make_shared<GoodsChooseVC>();
        // Hands over the same cart, so goods picked from the search results join those picked on
        // the screen below.
        chooser->setCart(picking->cart());
        list = chooser;
    } else {
        list = std::make_shared<GoodsListVC>();
    }
    // Type and keyword are set before the push, as the list needs both for its first request.
    list->setType(GoodsListVC::kKeywordList);
    list->setKeyword(word);
    navigator->pushViewController(list, true);
}

std::optional<HttpRequestTask> GoodsSearchVC::makeRequestTaskWithType(std::int64_t type) {
    // Remembered at the moment the request is built, because the field may change before the
    // answer comes.
    askedWord_ = textField()->text();
    HttpRequestTask task;
    task.requestUrl = kSuggestionsPath;
    task.params = std::make_shared<sys::Dictionary>(
        sys::Dictionary{{"token", UserCenter::currentUserAccessToken()}, {"word", askedWord_}});
    task.observer = weak_from_this();
    task.requestType = type;
    return task;
}

void GoodsSearchVC::onRequestSuccess(const std::shared_ptr<RequestOperation>& operation) {
    TNBaseSearchVC::onRequestSuccess(operation);
    requestLatestSuggestions();
}

void GoodsSearchVC::onRequestFail(const std::shared_ptr<RequestOperation>& operation,
                                  std::int64_t type, const sys::Error& error) {
    TNBaseSearchVC::onRequestFail(operation, type, error);
    // A failed request also has to check for newer text, or words typed while it ran would wait
    // for the next key press.
    requestLatestSuggestions();
}

void GoodsSearchVC::requestLatestSuggestions() {
    const std::string text = textField()->text();
    // If "ab" was typed while "a" was being asked for, this asks once for "ab". Unchanged text
    // ends the chain, and an empty field needs no suggestions.
    if (!text.empty() && text != askedWord_) requestData(0);
}

void GoodsSearchVC::TNBaseTableViewControllerItemSelected(const std::shared_ptr<TNModelItem>& item,
                                                          const sys::IndexPath&) {
    textField()->resignFirstResponder();
    if (const auto word = std::dynamic_pointer_cast<GoodsSearchItem>(item)) {
        searchConfirmWithKeyword(word->name());
    }
}

void GoodsSearchVC::scrollViewDidScroll(sys::ScrollView& scrollView) {
    TNBaseSearchVC::scrollViewDidScroll(scrollView);
    textField()->resignFirstResponder();
}

void GoodsSearchVC::textFieldDidChanged() {
    const bool typed = !textField()->text().empty();
    // While an earlier request runs this sends nothing; the check made when that request ends
    // picks up the newer text.
    if (typed) requestData(0);
    delButton()->setHidden(!typed);
    collectView_->setHidden(typed);
}

bool GoodsSearchVC::textFieldShouldReturn(sys::TextField& field) {
    field.resignFirstResponder();
    searchConfirmWithKeyword(field.text());
    return true;
}

void GoodsSearchVC::searchViewDidScroll(SearchView&) {
    textField()->resignFirstResponder();
}

void GoodsSearchVC::searchViewSelectedWord(const std::string& word) {
    searchConfirmWithKeyword(word);
}
