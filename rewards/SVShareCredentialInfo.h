#pragma once

#include <optional>
#include <string>

#include "platform/foundation/Value.h"
#include "platform/kits/ShareKit.h"

// What an authorisation on a platform left, as the share facade hands it on. Held in memory
// only; nothing logs it.
class ISVShareCredentialInfo {
public:
    virtual ~ISVShareCredentialInfo() = default;
    virtual const std::string& uid() const = 0;
    virtual const std::string& token() const = 0;
    virtual const std::string& secret() const = 0;
    virtual double expired() const = 0;
    virtual const sys::Value& extInfo() const = 0;
    virtual bool available() const = 0;
};

// Answers every value from the share kit's credential, unchanged; without one (never
// authorised) empty values and not available.
class SVShareCredentialInfo : public ISVShareCredentialInfo {
public:
    explicit SVShareCredentialInfo(std::optional<sys::ShareCredential> kitCredential)
        : kitCredential_(std::move(kitCredential).value_or(sys::ShareCredential{})) {}

    const sys::ShareCredential& kitCredential() const { return kitCredential_; }

    const std::string& uid() const override { return kitCredential_.uid; }
    const std::string& token() const override { return kitCredential_.token; }
    const std::string& secret() const override { return kitCredential_.secret; }
    double expired() const override { return kitCredential_.expired; }
    const sys::Value& extInfo() const override { return kitCredential_.extInfo; }
    bool available() const override { return kitCredential_.available; }

private:
    sys::ShareCredential kitCredential_;
};
