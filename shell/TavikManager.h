#pragma once

#include <cstdint>
#include <string>

// The app's glue to the analytics reporter: started once at launch, then named events with or
// without a label.
class TavikManager {
public:
    static constexpr std::int64_t kReportPolicy = 0;

    // Crash reports on, the app's version, then the reporter starts with the app key.
    static void tavikTrack();
    static void addEventWithID(const std::string& eventId);
    static void addEventWithID(const std::string& eventId, const std::string& label);
};
