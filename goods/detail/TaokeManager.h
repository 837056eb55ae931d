#pragma once

// The app's glue to the mall's affiliate trade kit.
class TaokeManager {
public:
    // Starts the kit's asynchronous initialisation; the outcome goes to the log only
    // ("初始化成功", or "初始化失败：" and the error).
    static void asyncTaokeLogin();
};
