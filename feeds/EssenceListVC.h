#pragma once

#include <memory>

#include "feeds/TimeCursorListVC.h"

class EssenceAssistantModel;

// The newest feed, the home's first page: omnibus collections, stylist-assistant offers and
// nine-cell posts in one paged list. An omnibus opens its detail; a man who taps a running
// offer passes the chat gate to a chat with its goddess; a goddess who taps an offer applies to
// give such a class herself through customer service. Reloads from its top when a nine-cell
// post was published or saved.
class EssenceListVC : public TimeCursorListVC {
public:
    static constexpr const char* kTitle = "最新";
    static constexpr const char* kPath = "/api/user/new_home";
    static constexpr const char* kStartChatPath = "/api/pub/teacher_statist";
    static constexpr const char* kCheckPath = "/api/relation/check_percentage";
    static constexpr const char* kEndedMessage = "私人搭配课堂结束，请刷新后寻找新的搭配师";
    static constexpr const char* kApplyQuestion =
        "联系客服小德，申请女神搭配课堂，获得更多的粉丝关注~";
    static constexpr const char* kIncompleteMessage =
        "资料完成度不足，无法申请女神搭配课堂，请先完善资料";
    static constexpr const char* kApplyMessage = "我要申请女神搭配课堂，希望有更多的男生关注我~";
    // The chat gate's kind for an offer of this feed.
    static constexpr const char* kChatPermissionType = "3";

    EssenceListVC() : TimeCursorListVC(kPath) {}

    void viewDidLoad() override;
    void initializeView() override;
    void initializeData() override;

    double heightForRowAtIndexPath(sys::TableView& tableView,
                                   const sys::IndexPath& indexPath) override;
    std::shared_ptr<sys::TableViewCell> cellForRowAtIndexPath(
        sys::TableView& tableView, const sys::IndexPath& indexPath) override;
    void TNBaseTableViewControllerItemSelected(const std::shared_ptr<TNModelItem>& item,
                                               const sys::IndexPath& indexPath) override;

    // After the gate let a man's chat with the offering goddess start.
    void requestForStartChat(const EssenceAssistantModel& offer);
    // A goddess asks whether she may apply to give a styling class.
    void requestForAssistation();

private:
    void startChatWithOffer(const std::shared_ptr<EssenceAssistantModel>& offer);
    void checked(const sys::Value& reply);
    void completeProfile();
};
