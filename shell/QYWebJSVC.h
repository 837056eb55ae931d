#pragma once

#include <optional>
#include <string>

#include "shell/QYWebVC.h"

// A web screen whose page may call named operations of the screen through links of the bridge
// scheme ("qyjs://operation#argument"). Only the operations on the bridge's list are called
// (today "share"), and only while the page shown comes from one of the service's web hosts.
// Every request is allowed to load either way.
class QYWebJSVC : public QYWebVC {
public:
    static constexpr const char* kBridgeScheme = "qyjs";

    using QYWebVC::QYWebVC;

    bool shouldStartLoad(sys::WebView& webView, const std::string& url,
                         sys::WebViewNavigationType type) override;

    // The operation and its argument of a bridge link; none for any other text.
    struct BridgeCall {
        std::string operation;
        std::optional<std::string> argument;
    };
    static std::optional<BridgeCall> parseBridgeLink(const std::string& text);
    // True for the operations a page may call.
    static bool isBridgeOperation(const std::string& operation);

protected:
    // Carries out an operation of the list; the screen that has it overrides this.
    virtual void performBridgeOperation(const std::string& operation,
                                        const std::optional<std::string>& argument);
};
