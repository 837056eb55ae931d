#pragma once

// The chat's tool requests between the two phones (a goddess asks for the man's size or wanted
// clothing; he answers), as notifications inside one phone.
//
// Which chat handles one: its "uid" names the other user of the chat that handles it. Without
// a "uid" (screens over a chat post so) only the chat nearest the top of the navigation stack
// handles it; with no chat on the stack, none does.

// A goddess asks for a tool: {"tool": the code}; the chat sends the request to the man.
inline constexpr const char* NOTI_TOOLS_SENDTOOLS = "NOTI_TOOLS_SENDTOOLS";
// A tool request was answered on this phone.
inline constexpr const char* NOTI_TOOLS_WRITE_FINISH = "NOTI_TOOLS_WRITE_FINISH";
// The other side of the open chat answered a tool request: {"tool": the code}.
inline constexpr const char* NOTI_TOOS_RECEIVE_SUCCESS = "NOTI_TOOS_RECEIVE_SUCCESS";
// A tool-request row of the chat was tapped: the chat closes its keyboard.
inline constexpr const char* NOTI_TOOLS_WRITE_SHOW = "NOTI_TOOLS_WRITE_SHOW";
